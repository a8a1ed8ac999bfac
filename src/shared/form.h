#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <cstddef>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

class QWidget;

namespace mirovel::shared {

/** How a form field is edited. text, multiline and number are the text-like kinds. */
enum class FKind { text, multiline, number, select, date, toggle };

/** One field of a form, usually written as a constant by the page that shows the form: F{key, label,
 *  kind}, or with designated members, F{.key = "qty", .label = s.quantity(), .kind = FKind::number}. */
struct F
{
    QString key = {};
    QString label = {};
    FKind kind = FKind::text;
    /** (value, label) pairs of a select field. */
    QList<std::pair<QString, QString>> options = {};
    bool required = false;
    std::optional<QString> suffix = std::nullopt;
    std::optional<QString> hint = std::nullopt;
    /** May share a row with the next field when that one is half too. */
    bool half = false;
    /** The most characters a text-like field takes; 0 for the bound of the stored text its kind
     *  stands for: a name's for text and number fields, a free text's for multiline ones. */
    std::size_t maxLength = 0;
    /** The field's own rule, run on a present value when the form is saved: an error text marks the
     *  field and keeps the form open. */
    std::function<std::optional<QString>(const QVariant &value)> check = {};

    bool isTextLike() const
    {
        return kind == FKind::text || kind == FKind::multiline || kind == FKind::number;
    }
};

/** What a saved form gives: exactly one entry per field, in field order. An absent value is an invalid
 *  QVariant; present values are a QString (text, multiline, select), a double (number), a QDate (date)
 *  or a bool (toggle). The delete marker is the single entry "_delete" = true. */
class FormValues
{
public:
    static FormValues deleteMarker();
    bool isDelete() const;

    void insert(const QString &key, const QVariant &value);
    /** The value under key; invalid when absent or when the key is not in the form. */
    QVariant value(const QString &key) const;
    bool contains(const QString &key) const;
    QStringList keys() const;
    int size() const { return int(m_entries.size()); }

    bool operator==(const FormValues &other) const { return m_entries == other.m_entries; }

private:
    QList<std::pair<QString, QVariant>> m_entries;
};

/** The named arguments of showForm. */
struct FormOptions
{
    bool canDelete = false;
    /** Starting values by key: a text for text fields (other values shown in their text form), a number
     *  for number fields, an option value for selects, a QDate for dates, a bool for toggles. */
    QVariantMap initial;
    /** Text of the save button; the text table's "Save" when absent. */
    std::optional<QString> saveLabel;
    /** The page's own rule: an error text keeps the form open, nothing lets it close. */
    std::function<std::optional<QString>(const FormValues &)> validate;
};

/** The generic form dialog. Ends with the values when saved and every check passed, with the delete
 *  marker when the delete button is pressed, and with nothing when cancelled. Writes nothing itself.
 *  A required field left empty, or a field its own check refuses, is marked and focused, and the
 *  error line says why. Widgets carry objectNames for tests: "field_<key>" for each editor,
 *  "formError", "formSave", "formCancel", "formDelete". */
QCoro::Task<std::optional<FormValues>> showForm(QWidget *context, QList<F> fields, QString title,
                                                FormOptions options = {});

/** A number as a number field shows it: whole numbers without decimals (12.0 gives "12"), others in
 *  their shortest exact form with a comma, as every number of the screens is written (12.5 gives
 *  "12,5"; the field reads it back as 12.5). */
QString formNumberText(double value);

/** A number field's text read as the form reads it: trimmed, every comma turned into a point; nothing
 *  when empty or not a number ("1.234,5" gives nothing). */
std::optional<double> readFormNumber(const QString &text);

/** The rows of a form: a half field pairs with the next field when that one is half too; every other
 *  field takes a row of its own. Indexes into fields. */
QList<QList<int>> formRows(const QList<F> &fields);

/** The check of an e-mail field: an address the service would refuse gets the text table's e-mail
 *  text. */
std::optional<QString> emailProblem(const QVariant &value);

/** "dd.MM.yyyy" with the year unpadded, or "–" for no date: how a date field shows its value. */
QString formDateText(const QDate &date);

} // namespace mirovel::shared
