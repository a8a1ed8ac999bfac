/*
 * Puts a post's stored error into the operator's language. socialErrorWords asks refusalWords
 * first, then compares the text with the publisher's fixed messages, then tries the two messages
 * that carry a variable part. Matching is by exact characters against the constants in
 * engine::social, so if one of those is reworded, rows stored with the old wording are no longer
 * recognised.
 */
#include "features/back_office/social_texts.h"

#include "engine/social_publishing.h"
#include "l10n/strings.h"
#include "shared/error_text.h"

namespace mirovel::features::back_office::texts {

namespace errors = engine::social;

namespace {

/** One of the publisher's own error texts as Qt's text. */
QLatin1String latin1(std::string_view text)
{
    // The result points at the characters of `text` without copying them, so they must outlive it.
    // The size is passed because a string_view need not end in a null character.
    return QLatin1String(text.data(), qsizetype(text.size()));
}

/** The rest of `text` after `before`, up to what closes it; nothing when it does not start so. */
std::optional<QString> after(const QString &text, QLatin1String before, QLatin1String closing = {})
{
    // With the default empty `closing`, the second test holds for any text and only the start
    // decides.
    if (!text.startsWith(before) || !text.endsWith(closing))
        return std::nullopt;
    // A 14-character text with a `before` of 10 and a `closing` of 1 leaves the 3 characters
    // between them.
    return text.mid(before.size(), text.size() - before.size() - closing.size());
}

} // namespace

QString socialErrorWords(const l10n::S &s, const QString &stored)
{
    // Comes first, so a text that refusalWords knows does not reach the comparisons below.
    if (const std::optional<QString> words = shared::refusalWords(s, stored))
        return *words;
    if (stored == latin1(errors::kNoAnswer))
        return s.t("Meta nuk u përgjigj me kohë.", "Meta did not answer in time.",
                   "Meta nije odgovorila na vreme.");
    if (stored == latin1(errors::kUnreachable))
        return s.t("Serveri nuk arriti te Meta.", "The server could not reach Meta.",
                   "Server nije mogao da se poveže sa Metom.");
    // Whatever answered at the graph's address was not Meta: no status of Meta's is told for it.
    if (stored == latin1(errors::kWebPage))
        return s.t("Adresa u përgjigj me një faqe interneti, jo me përgjigjen e Metës.",
                   "The address answered with a web page, not with Meta's answer.",
                   "Adresa je odgovorila veb stranicom, a ne odgovorom Mete.");
    if (stored == latin1(errors::kNotGraphAnswer))
        return s.t("Adresa u përgjigj, por jo si Meta: përgjigjja nuk është e Metës.",
                   "The address answered, but not as Meta does: the answer is not Meta's.",
                   "Adresa je odgovorila, ali ne kao Meta: odgovor nije Metin.");
    if (stored == latin1(errors::kNoMedia))
        return s.t("Postimi nuk ka foto ose video.", "The post has no photo or video.",
                   "Objava nema fotografiju ni video.");
    if (stored == latin1(errors::kNoContainer))
        return s.t("Meta nuk e pranoi videon.", "Meta did not take the video.",
                   "Meta nije prihvatila video.");
    if (stored == latin1(errors::kInterrupted))
        return s.t("U ndërpre: shërbimi u ndal gjatë postimit.",
                   "Cut off: the service stopped while posting.",
                   "Prekinuto: servis je stao tokom objavljivanja.");
    if (stored == latin1(errors::kProcessingTooLong))
        return s.t("Meta e përpunoi videon më shumë se një orë.",
                   "Meta processed the video for over an hour.",
                   "Meta je obrađivala video duže od sat vremena.");
    // What follows the fixed start varies, so it is cut out and put in place of %1 in the
    // translated sentence.
    if (const std::optional<QString> status = after(stored, latin1(errors::kStatusBefore)))
        return s
            .t("Meta u përgjigj me gabim (%1).", "Meta answered with an error (%1).",
               "Meta je odgovorila greškom (%1).")
            .arg(*status);
    // The closing bracket is cut off with the start, because each translation brings its own. A
    // text with this start but no bracket at its end falls through to the last return.
    if (const std::optional<QString> code = after(stored, latin1(errors::kVideoBefore), QLatin1String(")")))
        return s
            .t("Meta nuk e përpunoi videon (%1).", "Meta could not process the video (%1).",
               "Meta nije obradila video (%1).")
            .arg(*code);
    // An unrecognised error is shown as it was stored, untranslated, so the operator still sees a
    // reason.
    return stored;
}

QString socialFailure(const QString &what, const QString &why)
{
    // Without a reason the colon is dropped too, so the message does not end in ": ".
    return why.isEmpty() ? what : what + QStringLiteral(": ") + why;
}

QString connectionFailed(const l10n::S &s)
{
    return s.t("Lidhja nuk punon", "The connection does not work", "Veza ne radi");
}

} // namespace mirovel::features::back_office::texts
