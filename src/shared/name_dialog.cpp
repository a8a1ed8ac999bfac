/*
 * Prompts for a position's name in a dialog and hands the answer back to an awaiting caller.
 * showNameDialog builds the body with texts in the current language, gives it to showMDialog and
 * returns what that yields. The body ends the dialog itself: each button, and Enter in the input,
 * finds the enclosing MDialog through MDialog::of and either closes it with a string or rejects
 * it. The body therefore works only inside an MDialog.
 */
#include "shared/name_dialog.h"

#include "l10n/strings_scope.h"
#include "shared/flow_layout.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/text_entry.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace mirovel::shared {

namespace {

constexpr int maxNameLength = 80;

/** The input, its help text and the buttons of the name dialog. */
class NameBody : public QWidget
{
public:
    NameBody(const QString &autoName, const QString &currentName, const l10n::S &s) : m_autoName(autoName)
    {
        m_input = new QLineEdit(currentName, this);
        m_input->setObjectName(QStringLiteral("nameInput"));
        // Clearing the input brings the automatic name into view, which is the name that saving an
        // empty text stands for.
        m_input->setPlaceholderText(autoName);
        // The limit also applies to text already in the input: a currentName of 90 characters is
        // cut to its first 80. Cutting drops a selection, so selectAll has to come later.
        m_input->setMaxLength(maxNameLength);
        m_input->setFont(theme::MText::body().font());
        m_input->selectAll();

        QLabel *help = new MLabel(
            s.t(QStringLiteral("P.sh. \"Roletë me motor\" ose \"Dritare kuzhine\". Del edhe në ofertë."),
                QStringLiteral(
                    "E.g. \"Motorised shutter\" or \"Kitchen window\". It shows on the quote too."),
                QStringLiteral("Npr. \"Roletna na motor\" ili \"Kuhinjski prozor\". Vidi se i u ponudi."),
                QStringLiteral("Z. B. \"Rollladen mit Motor\". Erscheint auch im Angebot.")),
            theme::MText::bodyS(), theme::ColorRole::ink3, this);
        help->setObjectName(QStringLiteral("nameHelp"));
        help->setWordWrap(true);

        auto *buttons = new QWidget(this);
        auto *flow = new FlowLayout(8, 8, false, buttons);
        flow->setRightAligned(true);
        // There is something to go back from only when the names differ. An empty currentName
        // differs too, so a caller without an own name passes autoName for both to leave the
        // button out.
        if (currentName != autoName) {
            auto *automatic = new MButton(
                s.t(QStringLiteral("Kthe emrin automatik"), QStringLiteral("Back to automatic name"),
                    QStringLiteral("Vrati automatski naziv"), QStringLiteral("Automatischer Name")),
                MButtonKind::ghost, buttons);
            automatic->setObjectName(QStringLiteral("nameAuto"));
            // Bypasses save(), so whatever was typed is ignored.
            connect(automatic, &MButton::clicked, this, [this] { MDialog::of(this)->closeWith(QString()); });
            flow->addWidget(automatic);
        }
        auto *cancel = new MButton(s.cancel(), MButtonKind::secondary, buttons);
        cancel->setObjectName(QStringLiteral("nameCancel"));
        connect(cancel, &MButton::clicked, this, [this] { MDialog::of(this)->reject(); });
        flow->addWidget(cancel);
        auto *save = new MButton(s.save(), MButtonKind::accent, buttons);
        save->setObjectName(QStringLiteral("nameSave"));
        connect(save, &MButton::clicked, this, [this] { this->save(); });
        flow->addWidget(save);
        connect(m_input, &QLineEdit::returnPressed, this, [this] { this->save(); });

        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(m_input);
        column->addSpacing(8);
        column->addWidget(limitNote(m_input, this));
        column->addWidget(help);
        column->addSpacing(20);
        column->addWidget(buttons);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // Focus is set one event loop turn later, once the show has been handled. With m_input as
        // the context object, the call is dropped if the input is destroyed first.
        QTimer::singleShot(0, m_input, [input = m_input] { input->setFocus(Qt::OtherFocusReason); });
    }

private:
    /** The empty text stands for the automatic name; callers store it as "no own name". */
    void save()
    {
        // With the automatic name "Window 1", " Kitchen " closes with "Kitchen", while "Window 1 "
        // and a text of blanks both close with the empty text.
        const QString name = m_input->text().trimmed();
        MDialog::of(this)->closeWith(name == m_autoName ? QString() : name);
    }

    QString m_autoName;
    QLineEdit *m_input;
};

} // namespace

QCoro::Task<std::optional<QString>> showNameDialog(QWidget *context, QString autoName, QString currentName)
{
    const l10n::S &s = l10n::currentS();
    auto *body = new NameBody(autoName, currentName, s);
    const QString title = s.t(QStringLiteral("Emri i pozicionit"), QStringLiteral("Position name"),
                              QStringLiteral("Naziv pozicije"), QStringLiteral("Positionsname"));
    co_return co_await showMDialog<QString>(context, body, title);
}

} // namespace mirovel::shared
