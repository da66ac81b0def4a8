/*
 * Looks up the lengths of a table's columns once, then puts a length validator on each listed
 * field that can take one.
 */
#include "shell/column_limit.h"

#include <QComboBox>
#include <QLineEdit>

#include "data/column_lengths.h"
#include "data/db_session.h"
#include "shell/control_id.h"
#include "shell/length_validator.h"

void LimitToColumns(QWidget* form, std::u16string_view table,
                    const std::vector<std::pair<int, std::u16string>>& fields) {
    const CColumnLengths lengths = CColumnLengths::Load(CDbSession::Current(), table);
    for (const auto& [id, column] : fields) {
        const int length = lengths.Of(column);
        if (length <= 0) {
            continue;
        }
        QWidget* control = FindControl(form, id);
        auto* edit = qobject_cast<QLineEdit*>(control);
        if (edit == nullptr) {
            // A combo box that is not editable has no line edit, so the pointer stays null and the
            // field is passed over.
            if (auto* combo = qobject_cast<QComboBox*>(control)) {
                edit = combo->lineEdit();
            }
        }
        // A field with a validator of its own (a number) is left to it.
        if (edit != nullptr && edit->validator() == nullptr) {
            // setValidator does not take ownership; the edit is made the parent so that it deletes
            // the validator.
            edit->setValidator(new CLengthValidator(length, edit));
        }
    }
}
