// The binding of the thread layer's synchronous calls to Qt's event loop.
#pragma once

// Makes the Qt event loop serve the workers' synchronous calls, also inside modal loops; the
// unbinding must come before the application object goes.
void BindThreadsToEventLoop();
void UnbindThreadsFromEventLoop();
