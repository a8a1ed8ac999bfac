#pragma once

#include "l10n/strings.h"

/** Everything a screen counts, in the forms each language's plural rule asks of it (S::count): the
 *  words after the number, or a whole sentence where the words before it change too (a form holding
 *  %1 places the number there). One table, so no count is written by hand with one form for all. */
namespace mirovel::l10n::nouns {

// Positions and what they are made of.

/** "1 position", "3 positions". */
inline constexpr Noun positions{"pozicion", "pozicione", "position", "positions",
                                "pozicija", "pozicije",  "pozicija"};
/** Positions as the object of adding them ("Dodaj 1 poziciju"). */
inline constexpr Noun positionsAdded{"pozicion", "pozicione", "position", "positions",
                                     "poziciju", "pozicije",  "pozicija"};
/** The fields of an automatic position name, printed in every document language too. */
inline constexpr Noun fields{"fushë", "fusha",  "field", "fields", "polje", "polja", "polja",
                             "Feld",  "Felder", "campo", "campi",  "champ", "champs"};
/** Pieces written out: "1 piece", "5 komada". */
inline constexpr Noun pieces{"copë", "copë", "piece", "pieces", "komad", "komada", "komada"};
/** Pieces as the short unit beside a quantity: "1 pc", "3 pcs", "5 kom". */
inline constexpr Noun pcs{"copë", "copë", "pc", "pcs", "kom", "kom", "kom"};

// Catalogue and stock.

inline constexpr Noun articles{"artikull", "artikuj", "article", "articles",
                               "artikal",  "artikla", "artikala"};
/** Articles an import adds. */
inline constexpr Noun newArticles{"i ri", "të rinj", "new", "new", "novi", "nova", "novih"};
/** Articles an import finds already there. */
inline constexpr Noun existingArticles{"ekzistues", "ekzistues", "existing",  "existing",
                                       "postojeći", "postojeća", "postojećih"};
inline constexpr Noun articlesSaved{"artikull u ruajt",    "artikuj u ruajtën",  "article was saved",
                                    "articles were saved", "artikal je sačuvan", "artikla su sačuvana",
                                    "artikala je sačuvano"};
inline constexpr Noun rows{"rresht", "rreshta", "row", "rows", "red", "reda", "redova"};
/** Rows of an import whose numbers may be misread. */
inline constexpr Noun rowsHave{"rresht ka", "rreshta kanë", "row has",   "rows have",
                               "red ima",   "reda imaju",   "redova ima"};
inline constexpr Noun rowsRefused{
    "rresht u refuzua:", "rreshta u refuzuan:", "row was refused:",   "rows were refused:",
    "red je odbijen:",   "reda su odbijena:",   "redova je odbijeno:"};
/** The rest of a list cut short: "… and 3 more". */
inline constexpr Noun more{"… dhe %1 tjetër", "… dhe %1 të tjerë", "… and %1 more", "… and %1 more",
                           "… i još %1",      "… i još %1",        "… i još %1"};

// Sales, field and finance.

inline constexpr Noun invoices{"faturë", "fatura", "invoice", "invoices", "faktura", "fakture", "faktura"};
inline constexpr Noun jobs{"punë", "punë", "job", "jobs", "posao", "posla", "poslova"};
inline constexpr Noun newMeasurements{
    "matje e re nga terreni pret ofertë.",          "matje të reja nga terreni presin ofertë.",
    "new site measurement is waiting for a quote.", "new site measurements are waiting for a quote.",
    "novo merenje sa terena čeka ponudu.",          "nova merenja sa terena čekaju ponudu.",
    "novih merenja sa terena čeka ponudu."};
/** The steps of the set-up checklist, after "3 of" (Serbian's genitive after "od"). */
inline constexpr Noun steps{"hap", "hapa", "step", "steps", "koraka", "koraka", "koraka"};

// Changes made without the internet.

inline constexpr Noun changes{"ndryshim", "ndryshime", "change", "changes", "izmena", "izmene", "izmena"};
inline constexpr Noun changesWaiting{"ndryshim pret", "ndryshime presin", "change waiting", "changes waiting",
                                     "izmena čeka",   "izmene čekaju",    "izmena čeka"};
inline constexpr Noun changesSending{"Po dërgohet %1 ndryshim i bërë pa internet…",
                                     "Po dërgohen %1 ndryshime të bëra pa internet…",
                                     "Sending %1 change made offline…",
                                     "Sending %1 changes made offline…",
                                     "Šalje se %1 izmena napravljena bez interneta…",
                                     "Šalju se %1 izmene napravljene bez interneta…",
                                     "Šalje se %1 izmena napravljenih bez interneta…"};

// Time.

/** Whole days as the back office's ages give them: "3 ditë", "3 d", "3 dana". */
inline constexpr Noun days{"ditë", "ditë", "d", "d", "dan", "dana", "dana"};

// The back office's counts (its screens speak Albanian).

inline constexpr Noun companies{"kompani",   "kompani",   "company",  "companies",
                                "kompanija", "kompanije", "kompanija"};
inline constexpr Noun signUps{"regjistrim",   "regjistrime",  "sign-up",     "sign-ups",
                              "registracija", "registracije", "registracija"};
inline constexpr Noun users{"përdorues", "përdorues", "user", "users", "korisnik", "korisnika", "korisnika"};
/** Companies ticked in a list. */
inline constexpr Noun chosen{"e zgjedhur", "të zgjedhura", "chosen",   "chosen",
                             "izabrana",   "izabrane",     "izabranih"};
/** Sketch readings by AI, all of them. */
inline constexpr Noun readingsInAll{"lexim gjithsej", "lexime gjithsej", "reading in all", "readings in all",
                                    "čitanje ukupno", "čitanja ukupno",  "čitanja ukupno"};
inline constexpr Noun sketchReadings{"lexim skice",   "lexime skicash", "sketch reading", "sketch readings",
                                     "čitanje skice", "čitanja skica",  "čitanja skica"};
inline constexpr Noun tokens{"token", "tokena", "token", "tokens", "token", "tokena", "tokena"};
/** Accounts confirmed before a confirmation failed, and those then mailed. */
inline constexpr Noun accountsConfirmed{"U konfirmua %1 llogari",   "U konfirmuan %1 llogari",
                                        "%1 account was confirmed", "%1 accounts were confirmed",
                                        "Potvrđen je %1 nalog",     "Potvrđena su %1 naloga",
                                        "Potvrđeno je %1 naloga"};
inline constexpr Noun mailedTo{"dhe iu dërgua e-maili %1 marrësi.", "dhe iu dërgua e-maili %1 marrësve.",
                               "and mailed to %1 recipient.",       "and mailed to %1 recipients.",
                               "i poslat je mejl %1 primaocu.",     "i poslat je mejl %1 primaoca.",
                               "i poslat je mejl %1 primalaca."};
/** What automatic publishing would send on its own, with the first post after it. */
inline constexpr Noun postsGoOut{
    "%1 postim del vetë në Facebook dhe Instagram, në orën e vet.",
    "%1 postime dalin vetë në Facebook dhe Instagram, secili në orën e vet.",
    "%1 post goes out by itself on Facebook and Instagram, at its own time.",
    "%1 posts go out by themselves on Facebook and Instagram, each at its own time.",
    "%1 objava izlazi automatski na Facebook i Instagram, u svoje vreme.",
    "%1 objave izlaze automatski na Facebook i Instagram, svaka u svoje vreme.",
    "%1 objava izlazi automatski na Facebook i Instagram, svaka u svoje vreme."};

} // namespace mirovel::l10n::nouns
