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

constexpr CodeLabel kQuoteStatuses[] = {
    {"draft", "Draft", "Draft", "Nacrt"},
    {"sent", "Dërguar", "Sent", "Poslato"},
    {"viewed", "Parë", "Viewed", "Viđeno"},
    {"accepted", "Aprovuar", "Approved", "Odobreno"},
    {"rejected", "Refuzuar", "Rejected", "Odbijeno"},
    {"expired", "Skaduar", "Expired", "Isteklo"},
    {"converted", "Në prodhim", "In production", "U proizvodnji"},
};

constexpr CodeLabel kOrderStatuses[] = {
    {"new", "E re", "New", "Novo"},
    {"materials", "Materiali", "Materials", "Materijal"},
    {"cutting", "Prerja", "Cutting", "Sečenje"},
    {"welding", "Saldimi", "Welding", "Varenje"},
    {"cleaning", "Pastrimi", "Cleaning", "Čišćenje"},
    {"assembly", "Montimi i mekanizmave", "Assembly", "Okovi"},
    {"beads", "Prerja e llajsneve", "Bead cutting", "Sečenje lajsni"},
    {"glazing", "Xhami", "Glazing", "Staklo"},
    {"ready", "Gati", "Ready", "Spremno"},
    {"installing", "Në montim", "Installing", "Montaža"},
    {"done", "Përfunduar", "Done", "Završeno"},
    {"cancelled", "Anuluar", "Cancelled", "Otkazano"},
};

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
    return labelOf(*this, kQuoteStatuses, status, status);
}

QString S::orderStatus(const QString &status) const
{
    return labelOf(*this, kOrderStatuses, status, status);
}

} // namespace mirovel::l10n
