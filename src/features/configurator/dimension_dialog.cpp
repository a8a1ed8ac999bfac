/*
 * Asks for one length in millimetres and hands back the last readable value. showDimensionDialog
 * builds the body widget around the starting value and waits for the dialog to end. While it is
 * open, each text change goes through readMm into m_value; Save and Enter close the dialog with
 * m_value, while Cancel rejects it and m_value goes unused.
 */
#include "features/configurator/dimension_dialog.h"

#include "l10n/strings_scope.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "theme/text_styles.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace mirovel::features::configurator {

namespace {

/** The input with its "mm" suffix and the two buttons. */
class DimensionBody : public QWidget
{
public:
    // The field shows the value rounded, but m_value stays exact until the text changes: opened on
    // 1200.4 it shows 1200, and saving it untouched returns 1200.4.
    DimensionBody(double value, const l10n::S &s) : m_value(value)
    {
        m_input = new QLineEdit(QString::number(std::llround(value)), this);
        m_input->setObjectName(QStringLiteral("mmInput"));
        m_input->setFixedWidth(160);
        m_input->setFont(theme::MText::num().font());
        // Lets only digits be typed, so no sign, comma or point. An empty text passes too, so
        // Enter still saves then, with the value held from before.
        m_input->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), m_input));
        auto *inputRow = new QHBoxLayout;
        inputRow->setSpacing(8);
        inputRow->addWidget(m_input);
        inputRow->addWidget(
            new shared::MLabel(QStringLiteral("mm"), theme::MText::body(), theme::ColorRole::ink3, this));
        inputRow->addStretch(1);

        auto *cancel = new shared::MButton(s.cancel(), shared::MButtonKind::secondary, this);
        cancel->setObjectName(QStringLiteral("mmCancel"));
        auto *save = new shared::MButton(s.save(), shared::MButtonKind::accent, this);
        save->setObjectName(QStringLiteral("mmSave"));
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addStretch(1);
        buttons->addWidget(cancel);
        buttons->addWidget(save);

        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(20);
        column->addLayout(inputRow);
        column->addLayout(buttons);

        // A text readMm can't read leaves m_value alone: deleting the selected 1200 in one go and
        // saving returns 1200, not zero.
        connect(m_input, &QLineEdit::textChanged, this, [this](const QString &text) {
            if (const std::optional<double> typed = readMm(text))
                m_value = *typed;
        });
        connect(m_input, &QLineEdit::returnPressed, this, [this] { this->save(); });
        connect(save, &QAbstractButton::clicked, this, [this] { this->save(); });
        connect(cancel, &QAbstractButton::clicked, this, [this] { shared::MDialog::of(this)->reject(); });
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // Waits until the show event has been handled. With m_input as the context, the call is
        // dropped if the input is destroyed first.
        QTimer::singleShot(0, m_input, [input = m_input] {
            input->setFocus(Qt::OtherFocusReason);
            input->selectAll();
        });
    }

private:
    /** The input gives up the focus first, so the value it holds is the one saved; the dialog closes on
     *  the next turn of the event loop if it is still there. */
    void save()
    {
        m_input->clearFocus();
        QTimer::singleShot(0, this, [self = QPointer<DimensionBody>(this)] {
            if (self && shared::MDialog::of(self))
                shared::MDialog::of(self)->closeWith(self->m_value);
        });
    }

    double m_value;
    QLineEdit *m_input;
};

} // namespace

std::optional<double> readMm(const QString &text)
{
    QString normalized = text.trimmed();
    normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = normalized.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return std::round(value);
}

QCoro::Task<std::optional<double>> showDimensionDialog(QWidget *context, QString title, double value)
{
    auto *body = new DimensionBody(value, l10n::currentS());
    co_return co_await shared::showMDialog<double>(context, body, std::move(title));
}

} // namespace mirovel::features::configurator
