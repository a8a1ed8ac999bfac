/*
 * Asks for a manual price per piece and ends with the new price, a reset to the catalogue price,
 * or nothing. showPriceDialog() puts a PriceBody into a modal dialog and waits for it; the body
 * closes that dialog itself with a PriceChoice. Each edit runs through refresh(), which reads the
 * text with readPrice() and updates the info line, the difference to the catalogue price and the
 * Save button. Saving reads the text once more by the same function, so what is stored is the
 * amount the lines were worked out from.
 */
#include "domain_widgets/price_dialog.h"

#include "engine/rounding.h"
#include "l10n/strings_scope.h"
#include "shared/char_filter.h"
#include "shared/flow_layout.h"
#include "shared/formats.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace mirovel::domain_widgets {

namespace {

using theme::ColorRole;
using theme::MText;

/** The input, the info and difference lines and the buttons of the price dialog. */
class PriceBody : public QWidget
{
public:
    // The strings are used during construction alone; the one text that refresh() needs later is
    // kept in m_catalogCaption.
    PriceBody(std::optional<double> catalogPrice, bool manual, int qty, double current, const l10n::S &s)
        : m_catalogPrice(catalogPrice), m_qty(qty)
    {
        // Cents are rounded half away from zero first, as everywhere money is shown.
        m_input = new QLineEdit(shared::fixedText(engine::round2(current), 2), this);
        m_input->setObjectName(QStringLiteral("priceInput"));
        m_input->setValidator(new shared::CharFilter(QStringLiteral("0123456789.,"), m_input));
        m_input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        m_input->setFont(MText::numM().font());
        // The first key typed replaces the whole price.
        m_input->selectAll();

        m_info = new shared::MLabel(QString(), MText::bodyS(), ColorRole::ink3, this);
        m_info->setObjectName(QStringLiteral("priceInfo"));
        m_info->setWordWrap(true);
        m_diff = new shared::MLabel(QString(), MText::numS(), ColorRole::success, this);
        m_diff->setObjectName(QStringLiteral("priceDiff"));
        m_catalogCaption = s.t(QStringLiteral("Sipas katalogut"), QStringLiteral("Catalogue price"),
                               QStringLiteral("Po katalogu"), QStringLiteral("Laut Katalog"));

        auto *buttons = new QWidget(this);
        auto *flow = new shared::FlowLayout(8, 8, false, buttons);
        flow->setRightAligned(true);
        if (manual) {
            auto *reset = new shared::MButton(
                s.t(QStringLiteral("Kthe çmimin e katalogut"), QStringLiteral("Back to catalogue price"),
                    QStringLiteral("Vrati cenu iz kataloga"), QStringLiteral("Katalogpreis")),
                shared::MButtonKind::ghost, buttons);
            reset->setObjectName(QStringLiteral("priceReset"));
            // Wrapped in PriceChoice because that is the type showPriceDialog() waits for; a bare
            // PriceReset would be another type.
            connect(reset, &shared::MButton::clicked, this,
                    [this] { shared::MDialog::of(this)->closeWith(PriceChoice(PriceReset{})); });
            flow->addWidget(reset);
        }
        auto *cancel = new shared::MButton(s.cancel(), shared::MButtonKind::secondary, buttons);
        cancel->setObjectName(QStringLiteral("priceCancel"));
        connect(cancel, &shared::MButton::clicked, this, [this] { shared::MDialog::of(this)->reject(); });
        flow->addWidget(cancel);
        m_save = new shared::MButton(s.save(), shared::MButtonKind::accent, buttons);
        m_save->setObjectName(QStringLiteral("priceSave"));
        connect(m_save, &shared::MButton::clicked, this, [this] { save(); });
        flow->addWidget(m_save);

        auto *inputRow = new QHBoxLayout;
        inputRow->setSpacing(6);
        inputRow->addWidget(m_input, 1);
        inputRow->addWidget(new shared::MLabel(QStringLiteral("€"), MText::numM(), ColorRole::ink3, this));

        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addLayout(inputRow);
        column->addSpacing(12);
        column->addWidget(m_info);
        column->addWidget(m_diff);
        column->addSpacing(20);
        column->addWidget(buttons);

        connect(m_input, &QLineEdit::textChanged, this, [this] { refresh(); });
        connect(m_input, &QLineEdit::returnPressed, this, [this] { save(); });
        // The input got its text before textChanged was connected, so the first state of the lines
        // and of Save has to be set by hand.
        refresh();
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // Put off to the next turn of the event loop, so that the focus is set after the showing
        // is done. With the input as context the call is dropped if the input is gone by then.
        QTimer::singleShot(0, m_input, [input = m_input] { input->setFocus(Qt::OtherFocusReason); });
    }

private:
    void refresh()
    {
        const std::optional<double> price = readPrice(m_input->text());
        QStringList parts;
        if (m_catalogPrice)
            parts << m_catalogCaption + QStringLiteral(": ") + shared::euro(*m_catalogPrice);
        // The total uses the price already rounded to cents: 3 pieces at a typed 12,345 show 3 ×
        // 12.35 = 37.05. For a single piece it would repeat the price.
        if (m_qty > 1 && price)
            parts << QStringLiteral("%1 × %2 = %3")
                         .arg(m_qty)
                         .arg(shared::euro(*price), shared::euro(*price * m_qty));
        m_info->setText(parts.join(QStringLiteral(" · ")));
        m_info->setVisible(!parts.isEmpty());

        // A difference below one cent is no difference: 100,004 reads as 100.00.
        const bool differs = price && m_catalogPrice && *m_catalogPrice > 0 &&
                             std::round(std::abs(*price - *m_catalogPrice) * 100) >= 1;
        if (differs) {
            // A price of 90 against 120 gives (0.75 - 1) * 100 = -25.0%. The number brings its own
            // minus, so a sign is added for a rise alone.
            const double percent = (*price / *m_catalogPrice - 1) * 100;
            m_diff->setText((*price > *m_catalogPrice ? QStringLiteral("+") : QString()) +
                            QString::number(percent, 'f', 1) + QStringLiteral("%"));
            m_diff->setRole(*price >= *m_catalogPrice ? ColorRole::success : ColorRole::warn);
        }
        m_diff->setVisible(differs);
        // An amount of 0 is a price and can be saved; an empty or unreadable text cannot.
        m_save->setEnabled(price.has_value());
    }

    void save()
    {
        // Return in the input also leads here and does not pass through the disabled button, so
        // the text is checked again; without a price the dialog stays open.
        if (const std::optional<double> price = readPrice(m_input->text()))
            shared::MDialog::of(this)->closeWith(PriceChoice(PriceSet{*price}));
    }

    // Empty when there is no catalogue price: its caption and the difference are then left out.
    std::optional<double> m_catalogPrice;
    int m_qty;
    QString m_catalogCaption;
    QLineEdit *m_input;
    shared::MLabel *m_info;
    shared::MLabel *m_diff;
    shared::MButton *m_save;
};

} // namespace

std::optional<double> readPrice(const QString &text)
{
    QString normalized = text.trimmed();
    normalized.remove(QLatin1Char(' ')).remove(QStringLiteral("€"));
    // "1.234,50" becomes 1234.50, while "1.234" without a comma is read as 1.234 and gives 1.23. A
    // second comma becomes a second point, which the pattern below refuses.
    if (normalized.contains(QLatin1Char(','))) {
        normalized.remove(QLatin1Char('.'));
        normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    // Digits with at most one point; a minus sign makes a negative price, which is no price.
    static const QRegularExpression decimal(QStringLiteral("^(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch match = decimal.match(normalized);
    if (!match.hasMatch())
        return std::nullopt;
    const QString whole = match.captured(1);
    const QString fraction = match.captured(2);
    // The pattern lets either side be missing, so ",5" and "12." are prices, but it also matches
    // an empty text and a lone point.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    bool ok = false;
    // An empty text would fail to convert, hence the "0" for input such as ",5". The conversion
    // also fails for a number too large for a double.
    const double euros = (whole.isEmpty() ? QStringLiteral("0") : whole).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // Round on the typed digits, not on the binary value: 12,345 must give 12.35, while the double
    // nearest to 12.345 lies just below it.
    const QString padded = fraction.leftJustified(3, QLatin1Char('0'));
    // For 12,345 this is 1200 + 34 = 1234; the third digit 5 adds one, and 1235 / 100 gives 12.35.
    // Later digits cannot change the result, so 12,3449 stays 12.34. A carry needs no special
    // case: 0,999 is 99 + 1 = 100 cents, or 1.00.
    double cents = euros * 100 + padded.left(2).toInt();
    if (padded.at(2) >= QLatin1Char('5'))
        cents += 1;
    return cents / 100;
}

QCoro::Task<std::optional<PriceChoice>> showPriceDialog(QWidget *context, std::optional<double> catalogPrice,
                                                        bool manual, int qty, double current)
{
    const l10n::S &s = l10n::currentS();
    auto *body = new PriceBody(catalogPrice, manual, qty, current, s);
    const QString title = s.t(QStringLiteral("Çmimi për copë"), QStringLiteral("Price per piece"),
                              QStringLiteral("Cena po komadu"), QStringLiteral("Preis pro Stück"));
    co_return co_await shared::showMDialog<PriceChoice>(context, body, title);
}

} // namespace mirovel::domain_widgets
