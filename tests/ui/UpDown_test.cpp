// The up-down arrows: when their changing handler runs (before every change, for arrows, arrow keys
// and positions set by the program, not for an unchanged value), what it sees, what a refusal and
// the range do, and how a number typed into the edit becomes the position.
#include "UiTestSupport.h"

#include <QLineEdit>
#include <QToolButton>

#include "ui/UpDown.h"

namespace {

struct TCall {
  int NewValue;
  TUpDownDirection Direction;
  int PositionBefore;  // the position the control still had while the handler ran
  QString TextBefore;  // and what its edit still showed
};

// Arrows bound to an edit, with a handler that records every call and may refuse.
struct TFixture {
  QWidget Form;
  QLineEdit* Edit = new QLineEdit(&Form);
  TUpDownControl* UpDown = new TUpDownControl(&Form);
  std::vector<TCall> Calls;
  bool Allow = true;

  TFixture(int min, int max, int position) {
    Form.show();
    UpDown->SetMin(min);
    UpDown->SetMax(max);
    UpDown->SetPosition(position);
    UpDown->SetAssociate(Edit);
    UpDown->resize(16, 21);
    UpDown->OnChangingEx = [this](TUpDownControl& sender, bool& allowChange, int newValue,
                                  TUpDownDirection direction) {
      QCOMPARE(&sender, UpDown);
      Calls.push_back({newValue, direction, sender.Position(), Edit->text()});
      allowChange = Allow;
    };
  }
};

}  // namespace

class TUpDownTest : public QObject {
  Q_OBJECT

private slots:
  void HandlerRunsBeforeEachChange() {
    TFixture f(2, 15, 4);
    QCOMPARE(f.Edit->text(), QString("4"));

    QTest::mouseClick(f.UpDown->UpButton(), Qt::LeftButton);
    QTest::mouseClick(f.UpDown->DownButton(), Qt::LeftButton);
    QTest::mouseClick(f.UpDown->DownButton(), Qt::LeftButton);
    QTest::keyClick(f.Edit, Qt::Key_Up);
    QTest::keyClick(f.Edit, Qt::Key_Down);
    f.UpDown->SetPosition(9);

    const std::vector<std::tuple<int, TUpDownDirection, int>> expected = {
        {5, TUpDownDirection::updUp, 4},   {4, TUpDownDirection::updDown, 5},
        {3, TUpDownDirection::updDown, 4}, {4, TUpDownDirection::updUp, 3},
        {3, TUpDownDirection::updDown, 4}, {9, TUpDownDirection::updNone, 3}};
    QCOMPARE(f.Calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const auto& [value, direction, before] = expected[i];
      QCOMPARE(f.Calls[i].NewValue, value);
      QVERIFY(f.Calls[i].Direction == direction);
      QCOMPARE(f.Calls[i].PositionBefore, before);
      QCOMPARE(f.Calls[i].TextBefore, QString::number(before));
    }
    QCOMPARE(f.UpDown->Position(), 9);
    QCOMPARE(f.Edit->text(), QString("9"));
  }

  void SameValueRunsNoHandler() {
    TFixture f(1, 10, 3);
    f.UpDown->SetPosition(3);
    QVERIFY(f.Calls.empty());
  }

  void RefusedChangeKeepsThePosition() {
    TFixture f(1, 10, 3);
    f.Allow = false;
    QTest::mouseClick(f.UpDown->UpButton(), Qt::LeftButton);
    QTest::keyClick(f.Edit, Qt::Key_Down);
    f.UpDown->SetPosition(7);
    QCOMPARE(f.Calls.size(), size_t{3});
    QCOMPARE(f.UpDown->Position(), 3);
    QCOMPARE(f.Edit->text(), QString("3"));
  }

  void PressingPastEitherEndProposesAValueOutsideAndChangesNothing() {
    TFixture f(2, 15, 15);
    QTest::mouseClick(f.UpDown->UpButton(), Qt::LeftButton);
    QCOMPARE(f.Calls.back().NewValue, 16);
    QCOMPARE(f.UpDown->Position(), 15);
    f.UpDown->SetPosition(2);
    QTest::keyClick(f.Edit, Qt::Key_Down);
    QCOMPARE(f.Calls.back().NewValue, 1);
    QCOMPARE(f.UpDown->Position(), 2);
    QCOMPARE(f.Edit->text(), QString("2"));
  }

  void ProgramPositionOutsideTheRangeIsBroughtIntoIt() {
    TFixture f(1, 10, 3);
    f.UpDown->SetPosition(40);
    QCOMPARE(f.Calls.back().NewValue, 40);
    QCOMPARE(f.UpDown->Position(), 10);
    f.UpDown->SetPosition(-5);
    QCOMPARE(f.UpDown->Position(), 1);
  }

  void RangeChangesDoNotMoveThePosition() {
    TFixture f(1, 14, 12);
    f.UpDown->SetMax(2);
    QCOMPARE(f.UpDown->Position(), 12);
    QCOMPARE(f.Edit->text(), QString("12"));
    QVERIFY(f.Calls.empty());
    // Above the shrunk range the up arrow does nothing and the down arrow comes back to the top.
    QTest::mouseClick(f.UpDown->UpButton(), Qt::LeftButton);
    QCOMPARE(f.UpDown->Position(), 12);
    QTest::mouseClick(f.UpDown->DownButton(), Qt::LeftButton);
    QCOMPARE(f.UpDown->Position(), 2);
    QCOMPARE(f.Edit->text(), QString("2"));
  }

  void TypedNumberInRangeBecomesThePositionWithoutHandler() {
    TFixture f(2, 15, 5);
    f.Edit->selectAll();
    QTest::keyClicks(f.Edit, "3");
    QVERIFY(f.Calls.empty());
    QCOMPARE(f.UpDown->Position(), 3);
    // The arrows step from the typed value.
    QTest::mouseClick(f.UpDown->UpButton(), Qt::LeftButton);
    QCOMPARE(f.Calls.back().NewValue, 4);
    QCOMPARE(f.UpDown->Position(), 4);
  }

  void TypedTextThatIsNoPositionIsIgnoredAndReplacedOnLeaving() {
    const std::vector<QString> texts = {"20", "1", "abc", "", "3x"};
    for (const QString& text : texts) {
      TFixture f(2, 15, 5);
      f.Edit->setText(text);
      QCOMPARE(f.UpDown->Position(), 5);
      emit f.Edit->editingFinished();
      QCOMPARE(f.Edit->text(), QString("5"));
      QVERIFY(f.Calls.empty());
    }
  }
};

TESSARIN_QTEST_MAIN(TUpDownTest)
#include "UpDown_test.moc"
