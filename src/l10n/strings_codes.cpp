#include "engine/order_status.h"
#include "engine/quote_status.h"
#include "l10n/strings.h"

namespace mirovel::l10n {

namespace {

/** Texts for one code that the data carries (a status, a validation code). */
struct CodeLabel
{
    const char *code;
    const char *sq;
    const char *en;
    const char *sr;
};

constexpr CodeLabel kProblems[] = {
    {"too_small", "Produkti është shumë i vogël.", "The product is too small.", "Proizvod je premali."},
    {"too_large", "Produkti është shumë i madh për këtë sistem.", "Too large for this system.",
     "Prevelik za ovaj sistem."},
    {"parts_do_not_add_up", "Pjesët nuk e mbushin masën e plotë.", "Parts do not add up to the full size.",
     "Delovi ne daju punu meru."},
    {"field_too_small", "Një fushë është më e ngushtë se 250 mm.", "A field is narrower than 250 mm.",
     "Polje je uže od 250 mm."},
    {"norm", "Një formulë e normativës ka gabim.", "A norm formula has an error.",
     "Formula normativa ima grešku."},
};

/** Texts for one status of the engine's status types. */
template <typename Status> struct StatusLabel
{
    Status status;
    const char *sq;
    const char *en;
    const char *sr;
};

using engine::OrderStage;
using engine::QuoteStatus;

constexpr StatusLabel<QuoteStatus> kQuoteStatuses[] = {
    {QuoteStatus::draft, "Draft", "Draft", "Nacrt"},
    {QuoteStatus::sent, "Dërguar", "Sent", "Poslato"},
    {QuoteStatus::viewed, "Parë", "Viewed", "Viđeno"},
    {QuoteStatus::accepted, "Aprovuar", "Approved", "Odobreno"},
    {QuoteStatus::rejected, "Refuzuar", "Rejected", "Odbijeno"},
    {QuoteStatus::expired, "Skaduar", "Expired", "Isteklo"},
    {QuoteStatus::converted, "Në prodhim", "In production", "U proizvodnji"},
};

constexpr StatusLabel<OrderStage> kOrderStages[] = {
    {OrderStage::newOrder, "E re", "New", "Novo"},
    {OrderStage::materials, "Materiali", "Materials", "Materijal"},
    {OrderStage::cutting, "Prerja", "Cutting", "Sečenje"},
    {OrderStage::welding, "Saldimi", "Welding", "Varenje"},
    {OrderStage::cleaning, "Pastrimi", "Cleaning", "Čišćenje"},
    {OrderStage::assembly, "Montimi i mekanizmave", "Assembly", "Okovi"},
    {OrderStage::beads, "Prerja e llajsneve", "Bead cutting", "Sečenje lajsni"},
    {OrderStage::glazing, "Xhami", "Glazing", "Staklo"},
    {OrderStage::ready, "Gati", "Ready", "Spremno"},
    {OrderStage::installing, "Në montim", "Installing", "Montaža"},
    {OrderStage::done, "Përfunduar", "Done", "Završeno"},
    {OrderStage::cancelled, "Anuluar", "Cancelled", "Otkazano"},
};

/** The label of a known status, or the stored text itself for any other. */
template <typename Status, std::size_t N>
QString statusLabel(const S &s, const StatusLabel<Status> (&labels)[N], std::optional<Status> status,
                    const QString &stored)
{
    for (const StatusLabel<Status> &label : labels) {
        if (status == label.status)
            return s.t(QString::fromUtf8(label.sq), QString::fromUtf8(label.en), QString::fromUtf8(label.sr));
    }
    return stored;
}

/** The label of the first entry whose code equals `code` exactly (case and blanks count),
 *  or `otherwise` when none does. */
template <std::size_t N>
QString labelOf(const S &s, const CodeLabel (&labels)[N], const QString &code, const QString &otherwise)
{
    for (const CodeLabel &label : labels) {
        if (code == QLatin1String(label.code))
            return s.t(label.sq, label.en, label.sr);
    }
    return otherwise;
}

} // namespace

QString S::problem(const QString &code) const
{
    // The part after the first ":" names the offending element; the message does not show it.
    return labelOf(*this, kProblems, code.section(QLatin1Char(':'), 0, 0), code);
}

QString S::quoteStatus(const QString &status) const
{
    return statusLabel(*this, kQuoteStatuses, engine::quoteStatusFromName(status.toStdString()), status);
}

QString S::orderStatus(const QString &status) const
{
    return statusLabel(*this, kOrderStages, engine::orderStageFromName(status.toStdString()), status);
}

} // namespace mirovel::l10n
