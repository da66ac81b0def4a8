/*
 * Checks how real windows look, by measuring live widgets on a fixed offscreen screen and by
 * looking up their texts in Qt's own Chinese translation. The free functions walk a window's
 * children and return one line of text per defect, so an empty list means that nothing was found.
 * The fixture loads the demo data, joins those lists in Faults(), and puts the text of the faults
 * in the failure message of one expectation. Views are opened by command number inside a main
 * frame, while most dialogs are built directly. Sizes and texts are read as they stand at the
 * moment of the call, so a window has to be shown, filled and laid out before it is measured, and
 * measured again after a resize or a change of tab.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>
#include <QSplitterHandle>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTest>
#include <QTranslator>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The picker holds its popup by a guarded pointer, which needs the popup's whole class.
#include "site/colour_popup.h"

#include "admins/admin_dlg.h"
#include "admins/password_dlg.h"
#include "app/ask_pass.h"
#include "app/login_dlg.h"
#include "articles/article_dlg.h"
#include "articles/news_dlg.h"
#include "forum/announcement_dlg.h"
#include "forum/checked_date_edit.h"
#include "forum/friend_link_dlg.h"
#include "forum/member_search_dlg.h"
#include "forum/topic_search_dlg.h"
#include "music/album_dlg.h"
#include "music/song_dlg.h"
#include "photos/photo_album_dlg.h"
#include "photos/photo_category_dlg.h"
#include "polls/poll_dlg.h"
#include "polls/poll_option_dlg.h"
#include "shell/about_dlg.h"
#include "shell/button_mnemonics.h"
#include "shell/control_id.h"
#include "shell/main_frame.h"
#include "shell/program_identity.h"
#include "shell/prompt_dlg.h"
#include "shell/qt_text.h"
#include "shell/qt_translations.h"
#include "shell/view_registry.h"
#include "site/colour_picker.h"
#include "stars/star_dlg.h"
#include "support/area_view_test.h"
#include "support/probe_record.h"

namespace {

// The screen these tests run on: the offscreen platform is configured for it by the test
// program's environment.
constexpr QSize kScreen(1366, 768);

// Parts of composite controls (a table's header and scroll bars, an edit's clear button, a
// calendar's month arrows) are drawn and clipped by the control that holds them.
bool IsPartOfControl(const QWidget* control, const QWidget* window) {
    // The walk starts at the parent, so a line edit or table placed straight in the window is not
    // taken for a part of itself. It stops at the window, whose own class therefore never makes
    // its children count as parts.
    for (const QWidget* holder = control->parentWidget(); holder != nullptr && holder != window;
         holder = holder->parentWidget()) {
        // The casts match derived classes too, so QAbstractScrollArea covers tables, lists and
        // text edits, and also whatever sits on the page of a plain scroll area.
        if (qobject_cast<const QAbstractScrollArea*>(holder) != nullptr ||
            qobject_cast<const QTabBar*>(holder) != nullptr ||
            qobject_cast<const QLineEdit*>(holder) != nullptr ||
            qobject_cast<const QAbstractSpinBox*>(holder) != nullptr ||
            qobject_cast<const QComboBox*>(holder) != nullptr ||
            qobject_cast<const QCalendarWidget*>(holder) != nullptr ||
            qobject_cast<const CColourPicker*>(holder) != nullptr ||
            qobject_cast<const CCheckedDateEdit*>(holder) != nullptr) {
            return true;
        }
    }
    return false;
}

// Builds the line that names a faulty control. The name is a button's text, the first 20
// characters of a label, or else the object name, so a control with none of these is known by its
// class and id.
QString Describe(const QWidget* window, const QWidget* control, const QString& what) {
    QString name = control->objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        name = button->text();
    } else if (const auto* label = qobject_cast<const QLabel*>(control)) {
        name = label->text().left(20);
    }
    QString title = window->windowTitle();
    // A view is passed here as the widget inside its sub-window, so its title is asked of the view
    // itself.
    if (const auto* view = qobject_cast<const CManageView*>(window); view != nullptr) {
        title = view->Title();
    }
    // One arg() call with all the strings fills the places in a single pass. Chained calls would
    // take a "%1" inside a button's text or in the fault for a place still to be filled.
    return QStringLiteral("%1: %2 \"%3\" (id %4) %5")
        .arg(title, QString::fromLatin1(control->metaObject()->className()), name,
             QString::number(ControlId(control)), what);
}

// Gives position and size as text: QRect(8, 40, 200, 24) reads "8,40 200x24".
QString Rect(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// The controls of a window that an operator sees and that lie in it as controls of their own.
QList<QWidget*> ShownControls(QWidget* window) {
    QList<QWidget*> shown;
    // The search goes down through every level, so controls inside group boxes and tab pages are
    // found as well as the window's direct children.
    for (QWidget* control : window->findChildren<QWidget*>()) {
        // isVisibleTo() asks whether the control would show if the window did. Controls on a tab
        // page that is not in front are left out, which is why the dialog check turns the pages
        // one by one.
        if (control->isWindow() || !control->isVisibleTo(window) ||
            IsPartOfControl(control, window) || qobject_cast<QSizeGrip*>(control) != nullptr ||
            qobject_cast<QSplitterHandle*>(control) != nullptr ||
            qobject_cast<QMenu*>(control) != nullptr) {
            continue;
        }
        shown.append(control);
    }
    return shown;
}

// A control shown outside its window, or outside the control that holds it (and so cut by it).
QStringList ControlsOutside(QWidget* window) {
    QStringList found;
    for (QWidget* control : ShownControls(window)) {
        // A control without width or height draws nothing, so its place does not matter.
        if (control->width() <= 0 || control->height() <= 0) {
            continue;
        }
        // geometry() is relative to the parent, so the corner is mapped up to the window first: a
        // control at 10,10 in a group box at 20,50 is compared as lying at 30,60.
        const QRect in_window(control->mapTo(window, QPoint(0, 0)), control->size());
        if (!window->rect().contains(in_window)) {
            found.append(Describe(window, control,
                                  QStringLiteral("at %1 outside its window %2")
                                      .arg(Rect(in_window), Rect(window->rect()))));
            // One line is enough for a control; the check against its holder would mostly report
            // the same misplacement again.
            continue;
        }
        const QWidget* holder = control->parentWidget();
        // Here geometry() and the holder's rect() share the holder's coordinates. A control at
        // 150,10 that is 80 wide ends at 230, so a holder 200 wide cuts it even when the window
        // itself has room for it.
        if (holder != window && !holder->rect().contains(control->geometry())) {
            found.append(Describe(window, control,
                                  QStringLiteral("at %1 outside %2 %3")
                                      .arg(Rect(control->geometry()),
                                           QString::fromLatin1(holder->metaObject()->className()),
                                           Rect(holder->rect()))));
        }
    }
    return found;
}

// Neighbouring controls that overlap or touch: each control keeps a gap round it.
QStringList ControlsTouching(QWidget* window) {
    QStringList found;
    const QList<QWidget*> shown = ShownControls(window);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Starting at i + 1 compares each pair once and never a control with itself.
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            const QWidget* a = shown[i];
            const QWidget* b = shown[j];
            // Only children of the same parent are compared, because their geometry() values are
            // then in the same coordinates.
            if (a->parentWidget() != b->parentWidget() || a->width() <= 0 || b->width() <= 0 ||
                a->isAncestorOf(b) || b->isAncestorOf(a)) {
                continue;
            }
            // A bare layout holder (a row of controls) is looked at through its controls.
            if (QString::fromLatin1(a->metaObject()->className()) == QLatin1String("QWidget") ||
                QString::fromLatin1(b->metaObject()->className()) == QLatin1String("QWidget")) {
                continue;
            }
            // Growing one rectangle by a pixel on each side makes bare contact count as an
            // overlap. With a at x 0 and 100 wide, the grown edge reaches pixel 100: a neighbour
            // starting at 100 is reported, one starting at 101 leaves a free pixel and passes.
            if (a->geometry().adjusted(-1, -1, 1, 1).intersects(b->geometry())) {
                found.append(Describe(
                    window, a,
                    QStringLiteral("at %1 touches %2")
                        .arg(Rect(a->geometry()), Describe(window, b, Rect(b->geometry())))));
            }
        }
    }
    return found;
}

// A column title wider than its column: the header cuts it short.
QStringList CutColumnTitles(QWidget* window) {
    QStringList found;
    // Headers are searched for directly, since ShownControls() leaves them out as parts of their
    // table.
    for (QHeaderView* header : window->findChildren<QHeaderView*>()) {
        if (header->orientation() != Qt::Horizontal || !header->isVisibleTo(window) ||
            header->model() == nullptr) {
            continue;
        }
        for (int section = 0; section < header->count(); ++section) {
            // A hidden section has size 0 and would otherwise be reported as cutting its title.
            if (header->isSectionHidden(section)) {
                continue;
            }
            // The style is asked for the label's area with an option filled in as for painting the
            // section, because margins and a sort arrow can leave the text less room than the
            // column's full width.
            QStyleOptionHeader option;
            option.initFrom(header);
            option.state |= QStyle::State_Horizontal;
            option.orientation = Qt::Horizontal;
            option.text = header->model()->headerData(section, Qt::Horizontal).toString();
            option.rect = QRect(0, 0, header->sectionSize(section), header->height());
            option.section = section;
            if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section) {
                // Qt's names run this way round: QHeaderView itself paints an ascending order with
                // SortDown.
                option.sortIndicator = header->sortIndicatorOrder() == Qt::AscendingOrder
                                           ? QStyleOptionHeader::SortDown
                                           : QStyleOptionHeader::SortUp;
            }
            const QRect label =
                header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
            const int needed = header->fontMetrics().horizontalAdvance(option.text);
            // A title that fits exactly passes. In an 80 px column whose label area is 72 px, a
            // title of 75 px is reported although it is narrower than the column.
            if (needed > label.width()) {
                found.append(Describe(window, header,
                                      QStringLiteral("column \"%1\" %2 px wide, its title needs %3")
                                          .arg(option.text)
                                          .arg(header->sectionSize(section))
                                          .arg(needed)));
            }
        }
    }
    return found;
}

// A column of a list narrower than its title and widest cell (up to the cap the list sets):
// the list cuts them short.
QStringList CutColumns(QWidget* window) {
    QStringList found;
    for (CReportList* list : window->findChildren<CReportList*>()) {
        QHeaderView* header = list->horizontalHeader();
        if (!list->isVisibleTo(window)) {
            continue;
        }
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column)) {
                continue;
            }
            const int needed = list->FittedWidth(column);
            // Only a column that is too narrow counts; one stretched beyond its fitted width, as
            // may happen in a maximised view, is no fault.
            if (header->sectionSize(column) < needed) {
                found.append(Describe(
                    window, list,
                    QStringLiteral("column \"%1\" %2 px wide, its lines need %3")
                        .arg(header->model()->headerData(column, Qt::Horizontal).toString())
                        .arg(header->sectionSize(column))
                        .arg(needed)));
            }
        }
    }
    return found;
}

// A view's buttons each carry an Alt letter of their own, none of the menu bar's.
QStringList ButtonsWithoutTheirLetter(QWidget* view) {
    QStringList found;
    // Starts with the menu bar's letters and grows by each button's own. If two buttons both carry
    // A, the first one found keeps it and the second is reported. The search minds upper and lower
    // case, so both sources of letters have to use the same one.
    QString taken = MenuBarMnemonics();
    for (QPushButton* button : view->findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(view) || IsPartOfControl(button, view)) {
            continue;
        }
        const QChar letter = MnemonicOf(button->text());
        if (letter.isNull()) {
            found.append(Describe(view, button, QStringLiteral("has no Alt letter")));
        } else if (taken.contains(letter)) {
            found.append(Describe(view, button, QStringLiteral("has a letter already taken")));
        } else {
            taken += letter;
        }
        // The words and the letter show whole on the button.
        QString shown = button->text();
        // The ampersand marks the letter and is not drawn, so "添加(&A)" is measured as "添加(A)".
        shown.remove(QLatin1Char('&'));
        if (!WordsFit(button, shown)) {
            found.append(Describe(view, button, QStringLiteral("is too narrow for its words")));
        }
    }
    return found;
}

// Qt's own words that it has in Chinese but that show in English: the translations Qt installs
// are asked about every text the window shows, in the contexts of Qt's dialogs and controls.
class QtWords {
  public:
    // Loads the qtbase translation for Chinese as used in China from Qt's own translations
    // directory. This translator is not installed in the application; it serves only as a
    // dictionary and has no effect on what the windows show.
    QtWords() {
        loaded_ = translator_.load(QLocale(QLocale::Chinese, QLocale::China),
                                   QStringLiteral("qtbase"), QStringLiteral("_"),
                                   QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }
    // Without a loaded file every lookup would come back empty and the language check would pass
    // without having checked anything, so SetUp() asserts this.
    bool Loaded() const { return loaded_; }

    // The context in which Qt has a Chinese text for this English one, or nothing.
    QString TranslatedIn(const QString& text) const {
        // A lookup in a translation file needs the context as well as the text, so a Qt text from
        // a context that is not listed here goes unnoticed.
        static const char* const contexts[] = {
            "QPlatformTheme", "QDialogButtonBox", "QMessageBox",        "QColorDialog",
            "QFileDialog",    "QFileSystemModel", "QInputDialog",       "QCalendarWidget",
            "QLineEdit",      "QAbstractSpinBox", "QMdiSubWindow",      "QMdiArea",
            "QSidebar",       "QFontDialog",      "QProgressDialog",    "QWizard",
            "QErrorMessage",  "QShortcut",        "QWidgetTextControl", "QDockWidget",
        };
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty()) {
            return {};
        }
        for (const char* context : contexts) {
            // The text has to equal Qt's source text, ampersand included. Words that are already
            // Chinese, and the program's own English ones unknown to these contexts, find nothing
            // and so raise no fault.
            const QString chinese = translator_.translate(context, trimmed.toUtf8().constData());
            // A translation equal to its source is no sign of a missing one, since the window
            // would look the same with it. The first context that gives a different text is the
            // answer.
            if (!chinese.isEmpty() && chinese != trimmed) {
                return QString::fromLatin1(context);
            }
        }
        return {};
    }

    // Gathers the texts a window shows and reports those that TranslatedIn() knows. It goes over
    // all visible children and not over ShownControls(), so texts inside composite controls, such
    // as table headers and the parts of a calendar, are looked at too.
    QStringList EnglishIn(QWidget* window) const {
        QStringList texts{window->windowTitle()};
        for (QWidget* control : window->findChildren<QWidget*>()) {
            if (!control->isVisibleTo(window)) {
                continue;
            }
            if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
                texts.append(button->text());
            } else if (const auto* label = qobject_cast<const QLabel*>(control)) {
                texts.append(label->text());
            } else if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
                texts.append(group->title());
            } else if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
                texts.append(edit->placeholderText());
            } else if (const auto* list = qobject_cast<const QComboBox*>(control)) {
                // All entries are taken, not just the current one, because the operator sees the
                // others once the list drops down.
                for (int i = 0; i < list->count(); ++i) {
                    texts.append(list->itemText(i));
                }
            } else if (const auto* tabs = qobject_cast<const QTabBar*>(control)) {
                for (int i = 0; i < tabs->count(); ++i) {
                    texts.append(tabs->tabText(i));
                }
            } else if (const auto* header = qobject_cast<const QHeaderView*>(control)) {
                // A header can stand without a model, and then there is nothing to ask for titles.
                for (int i = 0; header->model() != nullptr && i < header->count(); ++i) {
                    texts.append(header->model()->headerData(i, header->orientation()).toString());
                }
            }
            // Outside the chain above, so that the tooltip is taken from every visible control,
            // whatever its class.
            texts.append(control->toolTip());
        }
        QStringList found;
        for (const QString& text : texts) {
            if (const QString context = TranslatedIn(text); !context.isEmpty()) {
                found.append(QStringLiteral("%1: \"%2\" is English, Qt has it in Chinese (%3)")
                                 .arg(window->windowTitle(), text, context));
            }
        }
        // The same words can turn up in several controls or tooltips, and one line for each text
        // is enough.
        found.removeDuplicates();
        return found;
    }

  private:
    QTranslator translator_;
    bool loaded_ = false;
};

// Gives every test the demo data, the Chinese locale and the check for Qt's English words. A fatal
// failure in SetUp() keeps the test's body from running, so the tests can rely on all of it being
// in place.
class LookTest : public AreaViewTest {
  protected:
    void SetUp() override {
        AreaViewTest::SetUp();
        // As the program starts: Chinese dates and numbers, Qt's words in Chinese.
        SetUpProgramIdentity(*qApp);
        // Has to come before a test builds its windows, because many Qt controls fetch their words
        // when they are created.
        ASSERT_TRUE(InstallQtTranslations());
        ASSERT_TRUE(words_.Loaded());
        auto connection = TestDatabase::Connect();
        // The script fills the tables that the editors, lists and searches read; with empty lists,
        // the check for cut columns would have only the titles to measure.
        ASSERT_TRUE(TestDatabase::RunScript(
            *connection, TestDatabase::ReadFile(std::filesystem::path(VENLORA_SOURCE_DIR) /
                                                "resources" / "demo.sql")));
        // The position and size checks mean something only on the expected screen, so a wrong one
        // stops the test here instead of showing up as many misplaced windows.
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), kScreen)
            << "the offscreen platform was not given the test's screen";
    }

    // Runs a statement that has to name its result column id, as in "select min(announce_id) as
    // id", and returns that number. When no row is found it returns 0, which is also the number
    // the tests pass for a new record.
    static int FirstKey(const std::u16string& statement) {
        CProbeRecord row;
        if (Db().FindRow(statement, row) != CDbConnection::Lookup::kFound) {
            return 0;
        }
        return row.GetInt(u"id");
    }

    // What an operator would see wrong in the window as it is shown now.
    QStringList Faults(QWidget* window) const {
        // Joins the checks that hold for views and dialogs alike. The check of the Alt letters is
        // separate, since it measures buttons against the main frame's menu bar and is made for
        // views only.
        QStringList faults = ControlsOutside(window);
        faults += ControlsTouching(window);
        faults += CutColumnTitles(window);
        faults += CutColumns(window);
        faults += words_.EnglishIn(window);
        return faults;
    }

    // A dialog fits the screen, on it, and shows nothing wrong; so does each page of its tabs.
    void ExpectDialogLooksRight(QDialog& dialog, const std::string& name) const {
        SCOPED_TRACE(name);
        // show() returns at once where exec() would wait for the dialog to be closed, so the
        // checks below can run on the open dialog.
        dialog.show();
        // A failed assertion leaves only this function; the caller goes on with its next dialog.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        WaitForFill(&dialog);
        const QRect screen = dialog.screen()->availableGeometry();
        // The frame's geometry takes in the title bar and borders, so a dialog whose contents
        // alone would fit can still fail.
        EXPECT_TRUE(screen.contains(dialog.frameGeometry()))
            << Rect(dialog.frameGeometry()).toStdString() << " on a screen of "
            << Rect(screen).toStdString();
        QStringList faults = Faults(&dialog);
        // Each page of a tabbed editor (a tab widget's or a bare tab bar's).
        for (QTabBar* tabs : dialog.findChildren<QTabBar*>()) {
            // The check above has already covered the page in front when the dialog opened, taken
            // to be page 0, so the turning starts at 1.
            for (int tab = 1; tab < tabs->count(); ++tab) {
                tabs->setCurrentIndex(tab);
                faults += Faults(&dialog);
            }
            // Back to the first page, so that another tab bar in the same dialog is gone through
            // from the state in which the dialog opened.
            tabs->setCurrentIndex(0);
        }
        // Controls outside the tabs are looked at again on each page, so their faults come up
        // repeatedly.
        faults.removeDuplicates();
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }

    // Built with the fixture, so the translation is loaded afresh for each test.
    QtWords words_;
};

// Every view opens inside the workspace of a main window on a 1366 × 768 screen, shows its
// controls inside it with their column titles whole, and does so again maximised, where its
// lists take the room.
TEST_F(LookTest, EveryViewFitsTheWorkspaceAndUsesTheRoomWhenMaximised) {
    CMainFrame frame(0xFFFFFFFFu, false);
    frame.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QMdiArea* area = frame.Views();
    // Sub-windows are placed in the coordinates of the area's viewport, so the workspace is its
    // size set at 0,0.
    const QRect workspace(QPoint(0, 0), area->viewport()->size());
    int views = 0;
    // Goes through a range of command numbers and takes those that are registered, so a view added
    // within the range is tested without being listed here.
    for (int command = 32768; command < 33000; ++command) {
        if (!CViewRegistry::Has(command)) {
            continue;
        }
        SCOPED_TRACE(command);
        ++views;
        frame.ExecuteCommand(command);
        QMdiSubWindow* window = area->activeSubWindow();
        ASSERT_TRUE(window != nullptr);
        auto* view = qobject_cast<CManageView*>(window->widget());
        ASSERT_TRUE(view != nullptr);
        WaitForFill(view);
        // A wait of 0 ms still runs the pending events, so that layout requests left by the fill
        // take effect before anything is measured.
        QTest::qWait(0);
        EXPECT_TRUE(workspace.contains(window->geometry()))
            << window->windowTitle().toStdString() << " at "
            << Rect(window->geometry()).toStdString() << " in a workspace of "
            << Rect(workspace).toStdString();
        QStringList faults = Faults(view);
        faults += ButtonsWithoutTheirLetter(view);

        // At its smallest (tiled beside others) its controls still stand whole and apart.
        const QSize normal = view->size();
        window->resize(window->minimumSize());
        QTest::qWait(0);
        faults += Faults(view);
        // Leaves the smallest size again, so the window goes to its maximised state from its
        // preferred size.
        window->resize(window->sizeHint());

        window->showMaximized();
        QTest::qWait(0);
        faults += Faults(view);
        // The room a maximised view is given goes to its lists.
        for (CReportList* list : view->findChildren<CReportList*>()) {
            // A list under a fifth of the view's width counts as not having grown: in a view of
            // 1300 px the limit is 260 px, so a list of 240 px is reported. A view that became no
            // wider than before is not held to this.
            if (list->isVisibleTo(view) && list->width() < view->width() / 5 &&
                view->width() > normal.width()) {
                faults.append(Describe(view, list,
                                       QStringLiteral("stays %1 px wide in a view of %2 px")
                                           .arg(list->width())
                                           .arg(view->width())));
            }
        }
        faults.removeDuplicates();
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        // The agreement comes before close(), and the window is closed before the next command so
        // that views do not pile up in the workspace. The wait lets the events left by closing
        // run.
        view->AgreeToClose();
        window->close();
        QTest::qWait(0);
    }
    // Guards against a loop that finds few or no registered views and so passes with hardly
    // anything tested.
    EXPECT_GE(views, 20);
}

// 层叠 staggers the views inside the workspace, the largest of them included.
TEST_F(LookTest, CascadedViewsStayInsideTheWorkspace) {
    CMainFrame frame(0xFFFFFFFFu, false);
    frame.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Several views are opened and left open, since a single window would not show how far the
    // stagger reaches.
    for (const int command : {32813, 32796, 32828, 32806, 32830}) {
        frame.ExecuteCommand(command);
        WaitForFill(frame.Views()->activeSubWindow()->widget());
    }
    // The command is found by its place in the menu, so this index has to follow any change in the
    // menu's order. value() gives null when the menu is too short, which the assertion catches.
    QAction* cascade = frame.WindowMenu()->actions().value(0);
    ASSERT_TRUE(cascade != nullptr);
    cascade->trigger();
    QTest::qWait(0);
    const QRect workspace(QPoint(0, 0), frame.Views()->viewport()->size());
    for (QMdiSubWindow* window : frame.Views()->subWindowList()) {
        EXPECT_TRUE(workspace.contains(window->geometry()))
            << window->windowTitle().toStdString() << " " << Rect(window->geometry()).toStdString()
            << " in " << Rect(workspace).toStdString();
    }
}

// 平铺 places the views side by side in the workspace, each in a place of its own, as long as
// their smallest sizes let them.
TEST_F(LookTest, TiledViewsDoNotCoverEachOther) {
    CMainFrame frame(0xFFFFFFFFu, false);
    frame.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Only three views, because more of them could need more room at their smallest sizes than the
    // workspace has.
    for (const int command : {32796, 32828, 32806}) {
        frame.ExecuteCommand(command);
        WaitForFill(frame.Views()->activeSubWindow()->widget());
    }
    // Found by position as well: the entry after the one that cascades.
    QAction* tile = frame.WindowMenu()->actions().value(1);
    ASSERT_TRUE(tile != nullptr);
    tile->trigger();
    QTest::qWait(0);
    const QList<QMdiSubWindow*> windows = frame.Views()->subWindowList();
    // With fewer windows than commands the comparison of pairs below would prove less than it
    // seems to.
    ASSERT_EQ(windows.size(), 3);
    const QRect workspace(QPoint(0, 0), frame.Views()->viewport()->size());
    for (qsizetype i = 0; i < windows.size(); ++i) {
        EXPECT_TRUE(workspace.contains(windows[i]->geometry()))
            << windows[i]->windowTitle().toStdString() << " "
            << Rect(windows[i]->geometry()).toStdString();
        for (qsizetype j = i + 1; j < windows.size(); ++j) {
            // Windows may stand edge to edge: one at x 0 and 455 wide ends at pixel 454 and does
            // not intersect its neighbour at 455. Controls within a window are held to a stricter
            // rule in ControlsTouching().
            EXPECT_FALSE(windows[i]->geometry().intersects(windows[j]->geometry()))
                << windows[i]->windowTitle().toStdString() << " "
                << Rect(windows[i]->geometry()).toStdString() << " covers "
                << windows[j]->windowTitle().toStdString() << " "
                << Rect(windows[j]->geometry()).toStdString();
        }
    }
}

// Every editor, new and on a row of the demo site, fits the screen and shows its controls whole.
TEST_F(LookTest, EveryEditorFitsTheScreen) {
    // A keyword as long as the column holds, offered by the news editor's keyword list.
    const std::u16string long_keyword(128, u'词');
    // Has to run before the news editors are built, which happens in the loop at the end.
    ASSERT_TRUE(Db().Execute(u"update news set newskey='" + long_keyword + u"' where id=" +
                             ToU16(QString::number(FirstKey(u"select min(id) as id from news")))));

    // One existing row for each kind of editor. Some tables hold several kinds told apart by type:
    // article has fan articles below 20 and programmes at 22, photo has categories at 0 and albums
    // at 1, so each query picks the type its editor expects.
    const int news = FirstKey(u"select min(id) as id from news");
    const int album = FirstKey(u"select min(id) as id from disks");
    const int song = FirstKey(u"select min(id) as id from songs");
    const int fan = FirstKey(u"select min(id) as id from article where type<20");
    const int programme = FirstKey(u"select min(id) as id from article where type=22");
    const int star = FirstKey(u"select min(id) as id from star where id>0");
    const int category = FirstKey(u"select min(id) as id from photo where type=0");
    const int photo_album = FirstKey(u"select min(id) as id from photo where type=1");
    const int poll = FirstKey(u"select min(id) as id from votes");
    const int option = FirstKey(u"select min(id) as id from votesubitems");
    const int announcement = FirstKey(u"select min(announce_id) as id from ibf_announcements");
    const int link = FirstKey(u"select min(id) as id from ibf_leagues");

    // Holds a function and not a finished dialog, so each editor is built only when its turn
    // comes.
    struct Editor {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> open;
    };
    using Song = CSongDlg;
    using Article = CArticleDlg;
    // The lambdas capture the row numbers by value. Entries called new pass 0 as the record's
    // number, and others open the row looked up above, so several editors are tried both empty and
    // filled.
    const std::vector<Editor> editors = {
        {"new administrator", [] { return std::make_unique<CAdminDlg>(0); }},
        {"password", [] { return std::make_unique<CPasswordDlg>(0, true); }},
        {"new album", [] { return std::make_unique<CAlbumDlg>(0); }},
        {"album", [album] { return std::make_unique<CAlbumDlg>(album); }},
        {"song", [song] { return std::make_unique<Song>(Song::kSongTemplate, song, 0); }},
        {"karaoke", [] { return std::make_unique<Song>(Song::kKaraokeTemplate, 0, 0); }},
        {"music video", [] { return std::make_unique<Song>(Song::kMusicVideoTemplate, 0, 0); }},
        {"media file", [] { return std::make_unique<Song>(Song::kMediaFileTemplate, 0, 0); }},
        {"fan article",
         [fan] { return std::make_unique<Article>(Article::kFanArticleTemplate, fan, 3, 3); }},
        {"new schedule",
         [] { return std::make_unique<Article>(Article::kScheduleTemplate, 0, 21, 21); }},
        {"new programme",
         [] { return std::make_unique<Article>(Article::kProgrammeTemplate, 0, 22, 22); }},
        {"programme",
         [programme] {
             // 22 is the same type by which the programme's row was selected above.
             return std::make_unique<Article>(Article::kProgrammeTemplate, programme, 22, 22);
         }},
        {"update history",
         [] { return std::make_unique<Article>(Article::kUpdateTemplate, 0, 100, 100); }},
        {"quotation",
         [] { return std::make_unique<Article>(Article::kQuotationTemplate, 0, 200, 200); }},
        {"new news", [] { return std::make_unique<CNewsDlg>(0); }},
        {"news", [news] { return std::make_unique<CNewsDlg>(news); }},
        {"new star", [] { return std::make_unique<CStarDlg>(0); }},
        {"star", [star] { return std::make_unique<CStarDlg>(star); }},
        {"photo category", [category] { return std::make_unique<CPhotoCategoryDlg>(category, 0); }},
        {"photo album", [photo_album] { return std::make_unique<CPhotoAlbumDlg>(photo_album, 0); }},
        {"poll", [poll] { return std::make_unique<CPollDlg>(poll); }},
        {"poll option", [option, poll] { return std::make_unique<CPollOptionDlg>(option, poll); }},
        {"announcement",
         [announcement] { return std::make_unique<CAnnouncementDlg>(announcement); }},
        {"text link",
         [link] { return std::make_unique<CFriendLinkDlg>(link, CFriendLinkDlg::kTextLink); }},
        {"image link",
         [] { return std::make_unique<CFriendLinkDlg>(0, CFriendLinkDlg::kImageLink); }},
    };
    for (const Editor& editor : editors) {
        // The pointer lives for one round of the loop, so each dialog is destroyed before the next
        // one is built.
        std::unique_ptr<QDialog> dialog = editor.open();
        ExpectDialogLooksRight(*dialog, editor.name);
    }
}

// The member and topic searches, with the demo board's members and topics listed.
TEST_F(LookTest, TheSearchesShowTheirFoundLinesWhole) {
    CMemberSearchDlg members;
    members.show();
    // The search is run before the check, so that the list has found lines whose widths can be
    // measured. The dialog is already shown by then, and the show() inside the check changes
    // nothing.
    Click(&members, CMemberSearchDlg::kSearchId);
    ExpectDialogLooksRight(members, "member search");
    CTopicSearchDlg topics;
    topics.show();
    Click(&topics, CTopicSearchDlg::kSearchId);
    ExpectDialogLooksRight(topics, "topic search");
}

// The shell's own dialogs and Qt's standard ones, as the console shows them: Chinese words
// throughout, inside the screen.
TEST_F(LookTest, StandardDialogsSpeakChineseAndFit) {
    CLoginDlg login;
    ExpectDialogLooksRight(login, "login");
    CAboutDlg about;
    ExpectDialogLooksRight(about, "about");
    CPromptDlg prompt(160, 0, QStringLiteral("关键词"), nullptr);
    ExpectDialogLooksRight(prompt, "prompt");
    // The long path in the prompt, which has no spaces to break at, tests the dialog's width. The
    // prompt is English and still raises no language fault, because only texts that Qt itself has
    // in Chinese are reported.
    const std::unique_ptr<QInputDialog> passphrase = MakeAskPassDialog(
        QStringLiteral("Enter passphrase for key '/home/zavu/.ssh/id_ed25519': "));
    ExpectDialogLooksRight(*passphrase, "key passphrase");
    // Both sets of buttons are tried because their captions are standard words, which the language
    // check looks up in Qt's translation.
    for (const MessageButtons buttons : {MessageButtons::kOk, MessageButtons::kYesNo}) {
        const std::unique_ptr<QMessageBox> box = BuildMessageBox(
            nullptr,
            {QStringLiteral("说明"), buttons, MessageIcon::kQuestion, QStringLiteral("d")});
        ExpectDialogLooksRight(*box, "message box");
    }
    QColorDialog colours(Qt::red);
    ExpectDialogLooksRight(colours, "colour chooser");

    // The export's file chooser, as the list opens it.
    std::unique_ptr<CManageView> view = Open(32806);
    ASSERT_TRUE(view != nullptr);
    // Registered before the export starts, because the call below opens the chooser and the checks
    // have to run while it is open. Rejecting it afterwards closes it with no file chosen.
    CModalRunner::Then([this](QDialog& dialog) {
        ExpectDialogLooksRight(dialog, "export chooser");
        dialog.reject();
    });
    view->List()->ExportShownLines();
}

}  // namespace
