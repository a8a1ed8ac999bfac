#pragma once

#include "engine/json.h"
#include "features/field/measure_line.h"
#include "features/shell/leave_guard.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace mirovel::data {
class Repo;
}

namespace mirovel::shared {
class MButton;
class Overline;
class PageHeader;
} // namespace mirovel::shared

namespace mirovel::features::field {

class MeasureLineCard;

/** One site measurement on a page of its own: the customer's name, phone and address, one card per
 *  measured opening and notes for the office. Save keeps it as a draft; Send to office hands it
 *  over (it then no longer changes). Read-only for the office, for a sent measurement, and for one
 *  whose stored lines cannot all be read (nothing is saved over lines it could not show). Rows are
 *  written straight to the service, never queued: a failure says so and keeps everything typed.
 *
 *  The back arrow leaves at once when everything shown is stored; otherwise it asks first whether to
 *  keep editing or discard the input. Any other way out of the app's page (another module, a sign-out)
 *  asks the same through the shell's LeaveGuard.
 *
 *  Object names: measureEditor, measureHeader, measureBack, measureName, measurePhone,
 *  measureAddress, measureSizes (the sizes caption), line_<index> (the cards), measureAddSize,
 *  measureNotes, measureBar, measureSave, measureSend; the warning before sending lines a quote
 *  cannot take: leftOutIntro, leftOutLines, leftOutBack, leftOutSend; the question before leaving
 *  input that is not stored: leaveText, leaveKeep, leaveDiscard. */
class MeasureEditor : public QWidget, public shell::LeaveGuard
{
    Q_OBJECT
public:
    /** `row`: the measurement's `visits` row, none for a new one. */
    MeasureEditor(data::Repo &repo, std::optional<Json> row, bool readOnly, QWidget *parent = nullptr);

    bool isReadOnly() const { return m_readOnly; }
    bool isBusy() const { return m_busy; }
    const std::vector<MeasureLine> &lines() const { return m_lines; }
    QList<MeasureLineCard *> cards() const;

    /** Stores the measurement: as a draft, or sent to the office with `send`. */
    QCoro::Task<> save(bool send);
    /** Whether the page shows input that is not stored: anything changed since it opened. */
    bool hasUnstoredInput() const;
    /** The back arrow: closes the page, after asking when its input is not stored. */
    QCoro::Task<> leave();
    /** True at once when nothing shown is unstored; else asks whether to keep editing (false) or
     *  discard the input (true). False while a save or another question runs. */
    QCoro::Task<bool> mayLeave() override;

signals:
    /** The page is done: `stored` after a successful save or send, false when left otherwise. */
    void closed(bool stored);

private:
    // The constructor's steps.
    void readLines();
    void buildHeader();
    void buildContent();
    void layOutPage();
    void setTexts();
    /** The visit's values as the editor shows them; `now` stamps a measurement that is sent. */
    Json visitValues(bool send, const QString &now) const;
    void rebuildCards();
    void scheduleRebuild();
    void setBusy(bool busy);

    data::Repo &m_repo;
    std::optional<Json> m_row;
    bool m_readOnly;
    bool m_busy = false;
    std::vector<MeasureLine> m_lines;
    /** The values the page showed when it opened, as stored: what leaving loses nothing against. */
    Json m_shown;
    shared::PageHeader *m_header;
    QScrollArea *m_scroll;
    shared::Overline *m_customerCaption;
    QLineEdit *m_name;
    QLineEdit *m_phone;
    QLineEdit *m_address;
    shared::Overline *m_sizesCaption;
    QVBoxLayout *m_cardColumn;
    shared::MButton *m_addSize = nullptr;
    QPlainTextEdit *m_notes;
    shared::MButton *m_save = nullptr;
    shared::MButton *m_send = nullptr;
};

} // namespace mirovel::features::field
