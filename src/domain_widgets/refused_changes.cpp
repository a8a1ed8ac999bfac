#include "domain_widgets/refused_changes.h"

#include "data/row_reading.h"
#include "domain_widgets/offline_banner.h"
#include "l10n/formats.h"
#include "l10n/printed_names.h"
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
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace mirovel::domain_widgets {

namespace {

using theme::ColorRole;
using theme::MText;

constexpr int kScrollBarRoom = 8;

using Cached = std::function<std::optional<Json>(const QString &key)>;

/** A position as the user reads it: its label and its name in the screen's language, "P2 Window · 2
 *  fields"; from a row that may lack any of them. */
QString positionText(const l10n::S &s, const Json &row)
{
    QString name = data::textOrEmpty(row, "name");
    if (row.is_object() && row.contains("design")) {
        try {
            name = l10n::itemName(name, data::textOrEmpty(row, "kind"), data::requiredDesign(row), s);
        } catch (const std::exception &) {
            // A design this version cannot read: the stored name as it is.
        }
    }
    QStringList parts{data::textOrEmpty(row, "position"), name.trimmed()};
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

/** The row of a position in this machine's copy of its quote's positions, or null. */
Json cachedPosition(const Cached &cached, const QString &quoteId, const QString &itemId)
{
    const std::optional<Json> rows = cached ? cached(QStringLiteral("items.") + quoteId) : std::nullopt;
    if (rows && rows->is_array()) {
        for (const Json &row : *rows)
            if (data::rowId(row) == itemId)
                return row;
    }
    return Json();
}

QString percent(const l10n::S &s, const Json &value)
{
    return l10n::percentText(value.is_number() ? value.get<double>() : 0, s.lang(), l10n::Minus::hyphen) +
           QStringLiteral(" %");
}

/** A position's quantity as a refused change set it: "quantity 3". */
QString quantityDetail(const l10n::S &s, const Json &qty)
{
    return s.t(QStringLiteral("sasia %1"), QStringLiteral("quantity %1"), QString::fromUtf8("količina %1"))
        .arg(l10n::quantityText(qty.get<double>(), s.lang(), l10n::Minus::hyphen));
}

/** The customer a quote was given, by name as this machine last read its company's customers. */
QString customerText(const l10n::S &s, const Json &customerId, const Json &quote, const Cached &cached)
{
    if (!customerId.is_string())
        return s.noCustomer();
    const QString company = data::textOrEmpty(quote, "company_id");
    const std::optional<Json> customers =
        cached && !company.isEmpty() ? cached(QStringLiteral("customers.") + company) : std::nullopt;
    if (customers && customers->is_array()) {
        for (const Json &row : *customers) {
            const QString name = data::textOrEmpty(row, "name").trimmed();
            if (data::rowId(row) == QString::fromStdString(customerId.get<std::string>()) && !name.isEmpty())
                return s.customer() + QLatin1Char(' ') + name;
        }
    }
    return s.t("Klienti u ndryshua", "Customer changed", "Kupac promenjen");
}

/** A service line as the user reads it: its own name, or its kind's in the screen's language. */
QString serviceText(const l10n::S &s, const Json &line)
{
    const QString kind = data::textOrEmpty(line, "kind");
    const QString name = data::textOrEmpty(line, "name").trimmed();
    return name.isEmpty() ? l10n::serviceKindName(s, kind) : l10n::serviceName(kind, name, s);
}

/** Which service lines a change of the lines from `before` to `after` added, removed or changed, in
 *  the order of the lines after it: "Service added: Transport". A line of the same kind and name on
 *  both sides was changed; so are lines that took one another's place. Empty when either is not a
 *  list or nothing differs. */
QStringList serviceChanges(const l10n::S &s, const Json &before, const Json &after)
{
    if (!before.is_array() || !after.is_array())
        return {};
    // The lines the change left alone at either end; what lies between is what it did.
    size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    std::vector<Json> gone(before.begin() + qsizetype(head), before.end() - qsizetype(tail));
    const std::vector<Json> come(after.begin() + qsizetype(head), after.end() - qsizetype(tail));
    const auto sameLine = [](const Json &a, const Json &b) {
        return data::textOrEmpty(a, "kind") == data::textOrEmpty(b, "kind") &&
               data::textOrEmpty(a, "name") == data::textOrEmpty(b, "name");
    };
    std::vector<bool> changed(come.size(), false);
    for (size_t i = 0; i < come.size(); ++i) {
        const auto was =
            std::find_if(gone.begin(), gone.end(), [&](const Json &line) { return sameLine(line, come[i]); });
        if (was != gone.end()) {
            changed[i] = true;
            gone.erase(was);
        }
    }
    // Lines put in others' places, as many as went: changed too.
    const bool replaced = size_t(std::count(changed.begin(), changed.end(), false)) == gone.size();
    if (replaced) {
        std::fill(changed.begin(), changed.end(), true);
        gone.clear();
    }
    QStringList changes;
    const auto named = [&](const QString &kind, const Json &line) {
        changes << kind + QStringLiteral(": ") + serviceText(s, line);
    };
    for (size_t i = 0; i < come.size(); ++i)
        named(changed[i] ? s.t("Shërbimi u ndryshua", "Service changed", "Usluga izmenjena")
                         : s.t("Shërbimi u shtua", "Service added", "Usluga dodata"),
              come[i]);
    for (const Json &line : gone)
        named(s.t("Shërbimi u hoq", "Service removed", "Usluga uklonjena"), line);
    return changes;
}

/** What an update of a quote changed, field by field in the order it carried them: "Discount 5 %",
 *  "Language English, Introduction, Terms"; `was` holds what the changed columns held before, where
 *  the change kept it. */
QStringList quoteFields(const l10n::S &s, const Json &values, const Json &was, const Json &quote,
                        const Cached &cached)
{
    QStringList fields;
    if (!values.is_object())
        return fields;
    for (const auto &[key, value] : values.items()) {
        if (key == "discount_pct")
            fields << s.discount() + QLatin1Char(' ') + percent(s, value);
        else if (key == "vat_rate")
            fields << (value.is_number() && value.get<double>() == 0
                           ? s.t("Pa TVSH", "No VAT", "Bez PDV")
                           : s.vat() + QLatin1Char(' ') + percent(s, value));
        else if (key == "language")
            fields << s.t("Gjuha", "Language", "Jezik") + QLatin1Char(' ') +
                          l10n::Lang::fromCode(QString::fromStdString(value.is_string()
                                                                          ? value.get<std::string>()
                                                                          : std::string()))
                              .label();
        else if (key == "intro_text")
            fields << s.t("Teksti sipër pozicioneve", "Text above the positions", "Tekst iznad pozicija");
        else if (key == "notes")
            fields << s.t("Teksti poshtë pozicioneve", "Text below the positions", "Tekst ispod pozicija");
        else if (key == "customer_id")
            fields << customerText(s, value, quote, cached);
        else if (key == "template")
            fields << s.t("Dizajni i PDF-së", "PDF design", "Dizajn PDF-a");
        else if (key == "services") {
            const QStringList services =
                serviceChanges(s, was.is_object() ? was.value("services", Json()) : Json(), value);
            fields << (services.isEmpty() ? QStringList{s.t("Shërbimet", "Services", "Usluge")} : services);
        }
        // Anything else (the time of the change) tells the user nothing.
    }
    return fields;
}

/** What an outbox operation changed, as the outbox knows it. */
QString changeText(const l10n::S &s, const Json &operation, const Cached &cached)
{
    const QString op = data::textOrEmpty(operation, "op");
    const QString quoteId = data::textOrEmpty(operation, "quote");
    const auto named = [](const QString &kind, const QString &position) {
        return position.isEmpty() ? kind : kind + QStringLiteral(": ") + position;
    };
    if (op == QLatin1String("create_quote"))
        return s.t("Oferta u krijua", "Quote created", "Ponuda kreirana");
    if (op == QLatin1String("update_quote")) {
        const std::optional<Json> quote = cached ? cached(QStringLiteral("quote.") + quoteId) : std::nullopt;
        const QStringList fields =
            quoteFields(s, operation.value("values", Json()), operation.value("was", Json()),
                        quote.value_or(Json()), cached);
        return fields.isEmpty() ? s.t("Oferta u ndryshua", "Quote changed", "Ponuda izmenjena")
                                : fields.join(QStringLiteral(", "));
    }
    if (op == QLatin1String("upsert_item")) {
        const bool added = operation.value("added", Json()) == Json(true);
        const QString kind = added ? s.t("Pozicioni u shtua", "Position added", "Pozicija dodata")
                                   : s.t("Pozicioni u ruajt", "Position saved", "Pozicija sačuvana");
        const Json row = operation.value("row", Json());
        QString text = named(kind, positionText(s, row));
        // A new quantity is what the user set and the service refused: named with the position.
        const Json was = operation.value("was", Json());
        const Json qty = row.is_object() ? row.value("qty", Json()) : Json();
        if (!added && was.is_object() && qty.is_number() && was.value("qty", Json()) != qty)
            text += QStringLiteral(" (") + quantityDetail(s, qty) + QLatin1Char(')');
        return text;
    }
    if (op == QLatin1String("delete_item")) {
        Json row = operation.value("was", Json());
        if (!row.is_object())
            row = cachedPosition(cached, quoteId, data::textOrEmpty(operation, "item"));
        return named(s.t("Pozicioni u fshi", "Position deleted", "Pozicija obrisana"), positionText(s, row));
    }
    if (op == QLatin1String("item_values")) {
        const Json values = operation.value("values", Json::object());
        Json row = cachedPosition(cached, quoteId, data::textOrEmpty(operation, "item"));
        QStringList details;
        if (values.is_object() && values.contains("name") && values["name"].is_string()) {
            details << s.t(QStringLiteral("emri „%1“"), QStringLiteral("name “%1”"),
                           QStringLiteral("naziv „%1“"))
                           .arg(QString::fromStdString(values["name"].get<std::string>()));
            // This machine's copy holds the new name already: the label alone names the position.
            row = Json{{"position", row.is_object() ? row.value("position", Json()) : Json()}};
        }
        if (values.is_object() && values.contains("qty") && values["qty"].is_number())
            details << quantityDetail(s, values["qty"]);
        if (values.is_object() && values.contains("unit_price") && values["unit_price"].is_number())
            details << s.t(QStringLiteral("çmimi %1"), QStringLiteral("price %1"), QStringLiteral("cena %1"))
                           .arg(l10n::moneyText(values["unit_price"].get<double>(), s.lang(),
                                                l10n::Minus::trueMinus));
        QString text = named(s.t("Pozicioni u ndryshua", "Position changed", "Pozicija izmenjena"),
                             positionText(s, row));
        if (!details.isEmpty())
            text += QStringLiteral(" (") + details.join(QStringLiteral(", ")) + QLatin1Char(')');
        return text;
    }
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
    change.what = changeText(s, operation, cached);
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
    // A dismissal changes the window behind the list too (the strip's count, or no strip at all): a
    // dialog holding the list shows it anew once the window has laid itself out.
    if (m_source->subscribe)
        m_source->subscribe(this, [this] {
            rebuild();
            QTimer::singleShot(0, this, [this] {
                if (shared::MDialog *dialog = shared::MDialog::of(this))
                    dialog->showHostAnew();
            });
        });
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
