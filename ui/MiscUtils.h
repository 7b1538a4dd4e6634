// The windows' shared helpers, one header each by concern: display texts, elapsed time, what the
// forms share, message boxes, the event loop's service of the workers, and the byte noise of a
// channel. Files include the one they use.
#pragma once

#include "ui/ByteNoise.h"
#include "ui/DisplayTexts.h"
#include "ui/ElapsedTime.h"
#include "ui/EventLoopThreads.h"
#include "ui/Forms.h"
#include "ui/MessageBoxes.h"
