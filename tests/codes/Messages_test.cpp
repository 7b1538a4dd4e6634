#include "codes/Messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "algebra/Polynom.h"
#include "coding/Buffers.h"
#include "coding/CheckedFile.h"
#include "codes/BCHEx.h"
#include "codes/Interleaved.h"
#include "codes/RM.h"
#include "platform/SysUtils.h"
#include "TestSupport.h"

namespace {

// A stand-in catalogue: the messages' texts in brackets, their placeholders kept; the code
// names are left alone, as a catalogue without them would.
std::string Bracketed(const char* context, const char* text) {
  return std::string(context) == MessageTextContext ? "[" + std::string(text) + "]" : text;
}

class MessagesTest : public testing::Test {
protected:
  void SetUp() override { SetTextTranslator(Bracketed); }
  void TearDown() override { SetTextTranslator(nullptr); }
};

}  // namespace

// The messages the core really raises, joined from pieces too, come back with their values.
TEST_F(MessagesTest, RaisedMessagesAreTranslatedWithTheirValues) {
  struct TCase {
    const char* Name;
    std::function<void()> Raise;
    const char* Expected;
  };
  const TCase cases[] = {
      {"BCH m", [] { TBCHExCode(nullptr).Build(16, 1); }, "[Неверное значение параметра m = 16]"},
      {"BCH t", [] { TBCHExCode(nullptr).Build(4, 8); }, "[Неверное значение параметра t = 8 (2*t > 14)]"},
      {"RM m", [] { TRMCode(nullptr).SetM(0); }, "[Неверное значение параметра M = 0]"},
      {"depth", [] { TInterleavedCode(nullptr).SetDepth(0); },
       "[Неверная глубина перемежения 0: допустимо от 1 до 65536]"},
      {"division",
       [] {
         TBinaryPolynom p, zero;
         p.FromString("101");
         p.DivModPolynom(zero, nullptr);
       },
       "[Деление многочлена 101 на ноль]"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetTextTranslator(nullptr);
    const std::string raised = RaisedMessage(c.Raise);
    SetTextTranslator(Bracketed);
    EXPECT_EQ(TranslateCoreMessage(raised), c.Expected);
  }
}

TEST_F(MessagesTest, NestedMessagesAndUnknownTextsAndPercentSigns) {
  // A message inside a message is translated as well.
  const std::string trailer = Format(SBadChecksumTrailer, Format(STrailerCut, 10LL, 20LL).c_str());
  EXPECT_EQ(TranslateCoreMessage(trailer),
            "[Блок контрольных сумм закодированного файла повреждён или не на месте: [файл обрезан (10 байт, ожидалось 20)]]");
  // A file name that reads like a message is no message.
  const std::string named = Format(SSourceFileTooLarge, "Кодирование остановлено", 5000000000LL);
  EXPECT_EQ(TranslateCoreMessage(named), "[" + named + "]");
  for (const std::string& other : {std::string(), std::string("Range check error"), std::string("Неверное"),
                                   std::string("Неверная глубина перемежения : допустимо от 1 до 3")})
    EXPECT_EQ(TranslateCoreMessage(other), other);
}

// Without a translator the message stays as raised; so does one whose translation lost a
// placeholder.
TEST_F(MessagesTest, MessagesStayWhenTheTranslationCannotTakeThem) {
  const std::string message = Format(SInvalidBufferSize, 7);
  SetTextTranslator(nullptr);
  EXPECT_EQ(TranslateCoreMessage(message), message);
  SetTextTranslator([](const char*, const char*) { return std::string("Bad buffer size"); });
  EXPECT_EQ(TranslateCoreMessage(message), message);
  SetTextTranslator([](const char*, const char*) { return std::string("Bad buffer size %d"); });
  EXPECT_EQ(TranslateCoreMessage(message), "Bad buffer size 7");
}
