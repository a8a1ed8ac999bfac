#include "domain_widgets/refused_changes.h"

#include "data/row_reading.h"
#include "domain_widgets/offline_banner.h"
#include "l10n/formats.h"
#include "l10n/strings.h"
#include "l10n/strings_scope.h"
#include "shared/error_text.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "theme/text_styles.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace mirovel::domain_widgets {

namespace {

using theme::ColorRole;
using theme::MText;

constexpr int kScrollBarRoom = 8;

/** The kind of change an outbox operation made, by its "op". */
QString changeKind(const l10n::S &s, const QString &op)
{
    if (op == QLatin1String("create_quote"))
        return s.t("Oferta u krijua", "Quote created", "Ponuda kreirana");
    if (op == QLatin1String("update_quote"))
        return s.t("Oferta u ndryshua", "Quote changed", "Ponuda izmenjena");
    if (op == QLatin1String("upsert_item"))
        return s.t("Pozicioni u ruajt", "Position saved", "Pozicija sačuvana");
    if (op == QLatin1String("delete_item"))
        return s.t("Pozicioni u fshi", "Position deleted", "Pozicija obrisana");
    if (op == QLatin1String("item_values"))
        return s.t("Pozicioni u ndryshua", "Position changed", "Pozicija izmenjena");
    return s.t("Ndryshim", "Change", "Izmena");
}

/** The quote's number and title as last read here; a draft made offline has no number yet. */
QString quoteLabel(const l10n::S &s, const Json &operation,
                   const std::function<std::optional<Json>(const QString &key)> &cached)
{
    const QString id = data::textOrEmpty(operation, "quote");
    std::optional<Json> row;
    if (!id.isEmpty() && cached)
        row = cached(QStringLiteral("quote.") + id);
    QString number = row ? data::textOrEmpty(*row, "number") : QString();
    if (number == QLatin1String("OFFLINE"))
        number.clear();
    QString title = row ? data::textOrEmpty(*row, "title").trimmed() : QString();
    if (title.isEmpty())
        title = data::textOrEmpty(operation, "title").trimmed();
    QStringList parts;
    parts << (number.isEmpty() ? s.t("Ofertë pa numër", "Quote without a number", "Ponuda bez broja")
                               : s.t("Oferta ", "Quote ", "Ponuda ") + number);
    if (!title.isEmpty())
        parts << title;
    return parts.join(QStringLiteral(" · "));
}

} // namespace

RefusedChange describeRefusal(const l10n::S &s, const Json &entry,
                              const std::function<std::optional<Json>(const QString &key)> &cached)
{
    const Json operation = entry.is_object() ? entry.value("operation", Json::object()) : Json::object();
    RefusedChange change;
    change.what = changeKind(s, data::textOrEmpty(operation, "op"));
    change.quote = quoteLabel(s, operation, cached);
    change.why = shared::refusalText(s, entry.is_object() ? data::textOrEmpty(entry, "code") : QString());
    const QDateTime at = QDateTime::fromString(
        entry.is_object() ? data::textOrEmpty(entry, "failed_at") : QString(), Qt::ISODate);
    if (at.isValid()) {
        const QDateTime local = at.toLocalTime();
        change.when =
            l10n::dateText(local, s.lang()) + QLatin1Char(' ') + local.toString(QStringLiteral("HH:mm"));
    }
    return change;
}

QString refusalToastText(const l10n::S &s, const RefusedChange &change)
{
    return s
        .t(QStringLiteral("Nuk u pranua: %1 · %2. %3"), QStringLiteral("Refused: %1 · %2. %3"),
           QStringLiteral("Odbijeno: %1 · %2. %3"))
        .arg(change.what, change.quote, change.why);
}

RefusedChangesView::RefusedChangesView(const OfflineSource &source, QWidget *parent)
    : QWidget(parent), m_source(std::make_unique<OfflineSource>(source)), m_list(new QWidget(this)),
      m_empty(new shared::MLabel(MText::body(), ColorRole::ink3, this))
{
    setObjectName(QStringLiteral("refusedChanges"));
    m_list->setObjectName(QStringLiteral("refusedList"));
    m_empty->setObjectName(QStringLiteral("refusedEmpty"));
    m_empty->setWordWrap(true);
    auto *column = new QVBoxLayout(m_list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *layout = new QVBoxLayout(this);
    // Room for the dialog's scroll bar: the texts wrap alike whether it shows or not, so a list
    // measured without it does not outgrow its card once it shows.
    layout->setContentsMargins(0, 0, kScrollBarRoom, 0);
    layout->addWidget(m_empty);
    layout->addWidget(m_list);
    if (m_source->subscribe)
        m_source->subscribe(this, [this] { rebuild(); });
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this,
            &RefusedChangesView::rebuild);
    rebuild();
}

RefusedChangesView::~RefusedChangesView() = default;

void RefusedChangesView::rebuild()
{
    const l10n::S &s = l10n::currentS();
    const std::vector<Json> entries = m_source->refused ? m_source->refused() : std::vector<Json>{};
    QLayout *column = m_list->layout();
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_count = int(entries.size());
    m_empty->setText(s.t("Asnjë ndryshim i refuzuar.", "No refused changes.", "Nema odbijenih izmena."));
    m_empty->setVisible(entries.empty());
    for (int n = 0; n < m_count; ++n) {
        const RefusedChange change = describeRefusal(s, entries[size_t(n)], m_source->cached);
        const QString suffix = QString::number(n);
        auto *card = new shared::MCard(m_list);
        card->setObjectName(QStringLiteral("refused_") + suffix);
        card->setBackground(ColorRole::surface);
        card->setBorder(ColorRole::line);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        const auto line = [&](const char *name, const QString &text, const theme::MTextStyle &style,
                              ColorRole role) {
            auto *label = new shared::MLabel(text, style, role, card);
            label->setObjectName(QLatin1String(name) + suffix);
            label->setWordWrap(true);
            label->setTextFormat(Qt::PlainText);
            texts->addWidget(label);
        };
        line("refusedWhat_", change.what, MText::weight(MText::body(), 600), ColorRole::ink);
        line("refusedQuote_", change.quote, MText::body(), ColorRole::ink2);
        line("refusedWhy_", change.why, MText::bodyS(), ColorRole::danger);
        if (!change.when.isEmpty())
            line("refusedWhen_", change.when, MText::bodyS(), ColorRole::ink3);
        row->addLayout(texts, 1);
        auto *dismiss =
            new shared::MButton(s.t("Hiqe", "Dismiss", "Ukloni"), shared::MButtonKind::secondary, card);
        dismiss->setObjectName(QStringLiteral("refusedDismiss_") + suffix);
        dismiss->setButtonHeight(32);
        row->addWidget(dismiss, 0, Qt::AlignTop);
        // The store tells the change, and the list is built again from it.
        connect(dismiss, &QAbstractButton::clicked, this, [this, n] {
            if (m_source->dismissRefused)
                m_source->dismissRefused(n);
        });
        column->addWidget(card);
    }
}

QCoro::Task<> showRefusedChanges(QWidget *context, OfflineSource source)
{
    const l10n::S &s = l10n::currentS();
    auto *view = new RefusedChangesView(source);
    const QList<QWidget *> actions{shared::answerButton(s.t("Mbyll", "Close", "Zatvori"),
                                                        shared::MButtonKind::secondary,
                                                        QStringLiteral("refusedClose"), true)};
    co_await shared::showMDialog<bool>(
        context, view, s.t("Ndryshime të refuzuara", "Refused changes", "Odbijene izmene"), actions);
}

} // namespace mirovel::domain_widgets
