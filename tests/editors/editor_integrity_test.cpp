/*
 * Checks, for each editor case, that opening and leaving or saving a record does no harm to the
 * stored row. StoredBytes takes a picture of the row before and after, and the tests compare the
 * two. TypeIntoFirstField supplies a change where one is needed, and CMessageScript records the
 * questions and errors shown and supplies the answers. The remaining tests cover rows that
 * vanished or never existed, and the wording of the save button.
 */
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cctype>
#include <functional>
#include <utility>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/utf.h"
#include "editor_cases.h"
#include "editor_test.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"
#include "support/test_database.h"
#include "support/widget_test_helpers.h"

namespace {

// Every column of one stored row, in the server's own bytes (HEX), so that nothing a decoding
// might hide can pass unnoticed.
std::vector<std::pair<std::u16string, std::u16string>> StoredBytes(const EditorCase& c, int key) {
    // Column names come from the server's own catalogue, so a column added to a table is compared
    // without a change here. The fixed order lets two pictures of a row be compared position by
    // position.
    std::vector<std::pair<std::u16string, std::u16string>> columns;
    CRecordList<CRecord> names;
    EXPECT_TRUE(CDbSession::Current().LoadRecordList(
        u"select COLUMN_NAME as name from information_schema.COLUMNS where "
        u"TABLE_SCHEMA=DATABASE() and TABLE_NAME=" +
            Literal(c.table) + u" order by ORDINAL_POSITION",
        names));
    for (const CRecord& name : names) {
        const std::u16string column = name.GetString(u"name");
        CRecordList<CRecord> value;
        // The null flag is stored beside the bytes so that null and an empty string stay distinct:
        // the text A gives 41/0, an empty string gives /0, and a null ends in /1.
        EXPECT_TRUE(CDbSession::Current().LoadRecordList(
            u"select HEX(`" + column + u"`) as v, `" + column + u"` is null as n from " + c.table +
                u" where " + c.key_column + u"=" + IntToText(key),
            value));
        // When the row is missing, each column gets a marker, so a lost row shows up as a
        // difference in every column.
        columns.emplace_back(column, value.empty() ? u"<no row>"
                                                   : value.front().GetString(u"v") + u"/" +
                                                         value.front().GetString(u"n"));
    }
    return columns;
}

// Changes the first field an operator can type into (a one-line edit of its own, else a
// multi-line one), as typing would; false when the editor has none.
bool TypeIntoFirstField(QDialog& editor) {
    // Combo boxes and spin boxes contain a line edit of their own, so the parent is checked and
    // those are passed over. Visibility is asked relative to the editor, which works even while
    // the dialog itself is not shown.
    for (QLineEdit* edit : editor.findChildren<QLineEdit*>()) {
        QWidget* holder = edit->parentWidget();
        if (edit->isVisibleTo(&editor) && edit->isEnabled() && !edit->isReadOnly() &&
            qobject_cast<QComboBox*>(holder) == nullptr &&
            qobject_cast<QAbstractSpinBox*>(holder) == nullptr) {
            // Either branch is sure to differ from the present text: an empty field gets a
            // character and a filled one is emptied. Emptying also avoids running into a length
            // limit.
            edit->setText(edit->text().isEmpty() ? QStringLiteral("改") : QString());
            return true;
        }
    }
    for (QPlainTextEdit* edit : editor.findChildren<QPlainTextEdit*>()) {
        if (edit->isVisibleTo(&editor) && edit->isEnabled() && !edit->isReadOnly()) {
            edit->setPlainText(edit->toPlainText() + QStringLiteral("改"));
            return true;
        }
    }
    return false;
}

class EditorIntegrityTest : public EditorTest, public ::testing::WithParamInterface<EditorCase> {
  protected:
    // The rows of the case; the key of the last one.
    static int Store() { return InsertAll(GetParam().statements); }
};

// Saves without touching a field. The rows hold values the controls cannot show exactly, so
// writing back what a control displays would alter bytes and fail here.
TEST_P(EditorIntegrityTest, AnUntouchedSaveLeavesTheRowByteForByte) {
    const int key = Store();
    ASSERT_GT(key, 0);
    const auto before = StoredBytes(GetParam(), key);
    const std::unique_ptr<QDialog> editor = GetParam().open(key);
    editor->accept();
    EXPECT_EQ(editor->result(), QDialog::Accepted) << Messages().join(u'\n').toStdString();
    EXPECT_TRUE(CMessageScript::Shown().empty()) << Messages().join(u'\n').toStdString();
    const auto after = StoredBytes(GetParam(), key);
    // The sizes must match before the loop, which uses one index for both lists.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(ToUtf8(after[i].second), ToUtf8(before[i].second)) << ToUtf8(before[i].first);
    }
}

// Leaves once without edits and then with one, by three routes that must all ask the same
// question. The row must not change at any point.
TEST_P(EditorIntegrityTest, LeavingAsksOnlyWhenAFieldWasChangedAndNoKeepsTheEdits) {
    const int key = Store();
    ASSERT_GT(key, 0);
    const auto before = StoredBytes(GetParam(), key);
    {
        // Nothing changed: Cancel closes at once, even on rows full of values the controls
        // cannot show exactly.
        const std::unique_ptr<QDialog> untouched = GetParam().open(key);
        untouched->show();
        CMessageScript::Shown().clear();
        untouched->reject();
        EXPECT_FALSE(untouched->isVisible());
        EXPECT_TRUE(CMessageScript::Shown().empty()) << Messages().join(u'\n').toStdString();
    }
    const std::unique_ptr<QDialog> editor = GetParam().open(key);
    editor->show();
    ASSERT_TRUE(TypeIntoFirstField(*editor));
    // Cancel, the Escape key and closing the window reach the dialog by different paths, so each
    // is tried. close() returns false when the dialog refuses to close.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"取消", [&editor] { editor->reject(); }},
        {"Esc", [&editor] { QTest::keyClick(editor.get(), Qt::Key_Escape); }},
        {"close", [&editor] { EXPECT_FALSE(editor->close()); }},
    };
    for (const auto& [way, leave] : ways) {
        // Cleared in each round, so the check below sees exactly one question for each way of
        // leaving.
        CMessageScript::Shown().clear();
        leave();  // answered No
        EXPECT_EQ(Messages(), QStringList{ResourceText(3100)}) << way;
        EXPECT_TRUE(editor->isVisible()) << way;
    }
    // The real question keeps the edits on Enter.
    EXPECT_EQ(KeyedAnswer(CMessageScript::Shown()[0]), MessageAnswer::kNo);
    // With Yes the edits are dropped: the dialog closes as rejected and the row still matches the
    // picture taken at the start.
    CMessageScript::Answer(MessageAnswer::kYes);
    editor->reject();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Rejected);
    EXPECT_EQ(StoredBytes(GetParam(), key), before);
}

// The row goes away over a second connection while the editor is open. Saving must report it, and
// the count of zero shows that the save did not insert the row again.
TEST_P(EditorIntegrityTest, ARowDeletedBehindTheEditorIsNeverWritten) {
    const int key = Store();
    ASSERT_GT(key, 0);
    const std::unique_ptr<QDialog> editor = GetParam().open(key);
    ASSERT_TRUE(TestDatabase::Connect()->Execute(u"delete from " + GetParam().table + u" where " +
                                                 GetParam().key_column + u"=" + IntToText(key)));
    editor->accept();
    EXPECT_NE(editor->result(), QDialog::Accepted);
    EXPECT_EQ(Messages(), QStringList{ResourceText(305)});
    CRecordList<CRecord> rows;
    ASSERT_TRUE(CDbSession::Current().LoadRecordList(
        u"select count(*) as n from " + GetParam().table + u" where " + GetParam().key_column +
            u"=" + IntToText(key),
        rows));
    EXPECT_EQ(rows.front().GetString(u"n"), u"0");
}

// No row is stored here, so the key cannot be found and the error appears while the editor opens.
// accept() is then called directly, because a disabled button alone would not stop a save started
// another way.
TEST_P(EditorIntegrityTest, ARowThatCannotBeReadIsNotOfferedForSaving) {
    const std::unique_ptr<QDialog> missing = GetParam().open(999999);
    EXPECT_EQ(Messages(), QStringList{ResourceText(303)});
    ASSERT_TRUE(FindControl(missing.get(), 1) != nullptr);
    EXPECT_FALSE(FindControl(missing.get(), 1)->isEnabled());
    missing->accept();
    EXPECT_NE(missing->result(), QDialog::Accepted);
}

TEST_P(EditorIntegrityTest, EveryEditorSavesWithTheSameWord) {
    const int key = Store();
    const std::unique_ptr<QDialog> editor = GetParam().open(key);
    auto* save = FindControl<QAbstractButton>(editor.get(), 1);
    ASSERT_TRUE(save != nullptr);
    // The ampersand only marks the keyboard shortcut, so it is removed before the word is
    // compared.
    EXPECT_EQ(save->text().remove(QLatin1Char('&')), QStringLiteral("保存"));
    editor->reject();
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EditorIntegrityTest, ::testing::ValuesIn(AllEditorCases()),
                         [](const ::testing::TestParamInfo<EditorCase>& info) {
                             return EditorCaseTestName(info.param);
                         });

}  // namespace
