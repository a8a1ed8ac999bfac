#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;

#include <functional>

namespace mirovel::shared {
class MLabel;
class MmField;
} // namespace mirovel::shared

namespace mirovel::features::quotes {

/** A text field that reports its text once, when the user leaves it (or presses Enter in a
 *  one-line field), instead of at every key: one write per edit. The report is the trimmed text,
 *  and only when it differs from the stored text trimmed (an empty one only when allowed). The
 *  owner makes a new field for a new stored text, dropping what was typed and not yet left.
 *  Object names: the given name, with <name>Edit on the editor. */
class CommitText : public QWidget
{
    Q_OBJECT
public:
    CommitText(const QString &name, const QString &stored, const QString &label, bool allowEmpty,
               int maxLines, QWidget *parent = nullptr);
    ~CommitText() override;

    QString stored() const { return m_stored; }
    QPlainTextEdit *editor() const { return m_edit; }

    /** A text that can no longer change: no typing, and the field sits sunken to say so. */
    void setReadOnly(bool readOnly);
    /** Only the look of setReadOnly, for a field whose typing is held a moment (while a change
     *  runs) but that is not read-only for good. */
    void showReadOnly(bool readOnly);

signals:
    void committed(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void commit();
    void fitLines();

    QString m_stored;
    bool m_allowEmpty;
    int m_maxLines;
    shared::MLabel *m_label;
    QPlainTextEdit *m_edit;
};

/** "Save" of a dialog that holds a number field: the field commits what is still being typed, as
 *  leaving it would (also when it never had the window's focus), and `close` runs on the next turn
 *  of the event loop, once the field has reported the value, unless `guard` is gone by then. */
void commitThenClose(shared::MmField *field, QObject *guard, std::function<void()> close);

} // namespace mirovel::features::quotes
