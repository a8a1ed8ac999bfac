/*
 * Builds a dialog from a list of field descriptions and returns what the user entered. showForm()
 * makes a FormBody, which turns each description into an editor, and awaits the dialog around it.
 * Texts and numbers are read from their editors on saving, while select, toggle and date fields
 * write each choice into m_working and are read from there. save() tests the fields in order, then
 * the form as a whole, and closes the dialog only when nothing objects. FormValues carries the
 * result in field order, or a lone marker entry when Delete was pressed.
 */
#include "shared/form.h"

#include "engine/text_rules.h"
#include "l10n/formats.h"
#include "l10n/strings_scope.h"
#include "shared/char_filter.h"
#include "shared/dropdown.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/m_switch.h"
#include "shared/text_entry.h"
#include "theme/theme.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace mirovel::shared {

namespace {

using theme::ColorRole;
using theme::MText;
using theme::MTextStyle;
using theme::Theme;

// Reserved for the marker that isDelete() looks for, so a form field should not use it as its key.
const QString deleteKey = QStringLiteral("_delete");

constexpr int titleRowGap = 12;
constexpr int halfGap = 8;
constexpr int labelGap = 4;

// A key missing from a map is absent too, as QVariantMap::value() then gives an invalid variant.
// An empty string is a value and not absent.
bool isAbsent(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// Anything that cannot be read as a date gives an invalid QDate, which shows as "–" and is saved
// as no value.
QDate asDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return value.toDate();
}

/** The box of a date field: the date (or "–") and a calendar icon; a click opens the picker. */
class DateBox : public QAbstractButton
{
public:
    explicit DateBox(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    }
    // A plain QAbstractButton has no size of its own to offer, so the layout needs this one.
    QSize sizeHint() const override { return QSize(160, 40); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const theme::MColors &c = Theme::colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half pixel puts the one-pixel border on whole pixels and inside the widget, where it
        // is drawn sharp and not clipped.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(hasFocus() ? c.primary : c.line, 1));
        painter.setBrush(c.sunken);
        painter.drawRoundedRect(box, 6, 6);
        painter.setPen(c.ink);
        painter.setFont(MText::num().font());
        // The 36 kept free at the right is the icon's margin of 12, its width of 16 and a gap of
        // 8, so a long date does not run into the icon.
        painter.drawText(box.adjusted(12, 0, -36, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        // Calendar icon, 16 × 16 at the end.
        const QRectF icon(box.right() - 12 - 16, box.center().y() - 8, 16, 16);
        painter.setPen(QPen(c.ink3, 1.4));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(icon.adjusted(1.5, 2.5, -1.5, -1.5), 2, 2);
        painter.drawLine(QPointF(icon.left() + 1.5, icon.top() + 6.5),
                         QPointF(icon.right() - 1.5, icon.top() + 6.5));
        painter.drawLine(QPointF(icon.left() + 5, icon.top() + 0.5),
                         QPointF(icon.left() + 5, icon.top() + 4));
        painter.drawLine(QPointF(icon.right() - 5, icon.top() + 0.5),
                         QPointF(icon.right() - 5, icon.top() + 4));
    }
};

/** The body of the form dialog: fields in rows, the error line and the buttons. */
class FormBody : public QWidget
{
public:
    // m_working is copied from the member m_options, not from the parameter, which has been moved
    // from by then. This relies on m_options being declared before m_working, since members are
    // set up in the order of their declaration.
    FormBody(QList<F> fields, FormOptions options, const l10n::S &s)
        : m_fields(std::move(fields)), m_options(std::move(options)), m_working(m_options.initial), m_s(s)
    {
        setObjectName(QStringLiteral("formBody"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        // formRows() gives indexes into m_fields, one or two a row. Equal stretch splits the row
        // evenly, and top alignment keeps two editors level when only one has a note below it.
        for (const QList<int> &row : formRows(m_fields)) {
            auto *line = new QHBoxLayout;
            line->setSpacing(halfGap);
            for (int index : row)
                line->addWidget(makeField(m_fields[index]), 1, Qt::AlignTop);
            column->addLayout(line);
            column->addSpacing(titleRowGap);
        }

        m_error = new MLabel(QString(), MText::bodyS(), ColorRole::danger, this);
        m_error->setObjectName(QStringLiteral("formError"));
        m_error->setWordWrap(true);
        // The line and the gap below it start hidden, and hidden widgets take no room, so the form
        // has no hole where an error may come.
        m_error->hide();
        column->addWidget(m_error);
        m_errorGap = new QWidget(this);
        m_errorGap->setFixedHeight(8);
        m_errorGap->hide();
        column->addWidget(m_errorGap);

        // The button row stands below the scrolling fields, so Save stays in sight on a long form.
        m_buttonRow = new QWidget;
        m_buttonRow->setObjectName(QStringLiteral("formButtons"));
        m_buttonRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *buttons = new QHBoxLayout(m_buttonRow);
        buttons->setContentsMargins(0, 4, 0, 0);
        buttons->setSpacing(0);
        if (m_options.canDelete) {
            auto *remove = new MButton(s.deleteLabel(), MButtonKind::ghost, m_buttonRow);
            remove->setObjectName(QStringLiteral("formDelete"));
            // Closes at once with the marker: no field is read or checked, so a half-filled form
            // can still be deleted.
            connect(remove, &MButton::clicked, this,
                    [this] { MDialog::of(this)->closeWith(FormValues::deleteMarker()); });
            buttons->addWidget(remove);
        }
        buttons->addStretch(1);
        auto *cancel = new MButton(s.cancel(), MButtonKind::secondary, m_buttonRow);
        cancel->setObjectName(QStringLiteral("formCancel"));
        connect(cancel, &MButton::clicked, this, [this] { MDialog::of(this)->reject(); });
        buttons->addWidget(cancel);
        buttons->addSpacing(8);
        auto *save = new MButton(m_options.saveLabel.value_or(s.save()), MButtonKind::primary, m_buttonRow);
        save->setObjectName(QStringLiteral("formSave"));
        // The local button `save` hides the method of the same name, hence `this->`.
        connect(save, &MButton::clicked, this, [this] { this->save(); });
        buttons->addWidget(save);
    }

    /** Delete, cancel and save, for the dialog to place under the fields; the dialog owns it. */
    QWidget *buttonRow() const { return m_buttonRow; }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // A show event can come again for the same form; the flag keeps a later one from pulling
        // the focus away from where the user is typing.
        if (m_focusedOnce || m_fields.isEmpty())
            return;
        m_focusedOnce = true;
        // Only a text-like first field takes the focus. The zero timer waits until the present
        // event is done, so the focus is set after the showing, and with `first` as its context
        // the call is dropped if the editor is gone by then.
        if (QWidget *first = m_editors.value(m_fields.front().key); first && m_fields.front().isTextLike())
            QTimer::singleShot(0, first, [first] { first->setFocus(Qt::OtherFocusReason); });
    }

private:
    // Returns a cell with the label, the editor and, for typed text, the limit note, and records
    // the editor under the field's key, where fieldValue() and refuse() look it up. A toggle has
    // its label beside it and returns early.
    QWidget *makeField(const F &field)
    {
        auto *cell = new QWidget(this);
        auto *layout = new QVBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(labelGap);
        const QVariant initial = m_options.initial.value(field.key);

        if (field.kind == FKind::toggle) {
            auto *row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(new MLabel(field.label, MText::body(), ColorRole::ink, cell), 1);
            auto *toggle = new MSwitch(cell);
            toggle->setObjectName(QStringLiteral("field_") + field.key);
            // Only a real boolean switches it on; a number 1 or the text "true" leaves it off.
            toggle->setChecked(initial.typeId() == QMetaType::Bool && initial.toBool());
            // Connected after setChecked(), so showing the initial state does not write into
            // m_working.
            connect(toggle, &MSwitch::toggled, this,
                    [this, key = field.key](bool on) { m_working[key] = on; });
            row->addWidget(toggle, 0, Qt::AlignVCenter);
            layout->addLayout(row);
            m_editors.insert(field.key, toggle);
            return cell;
        }

        layout->addWidget(new MLabel(field.label, MText::label(), ColorRole::ink2, cell));
        QWidget *editor = nullptr;
        switch (field.kind) {
        case FKind::text:
        case FKind::number: {
            auto *line = new QLineEdit(cell);
            if (field.kind == FKind::number) {
                // These characters alone do not make a number: "1-2" consists of them, yet
                // readFormNumber() gives nothing for it. Both decimal signs are listed because
                // that function takes either.
                line->setValidator(new CharFilter(QStringLiteral("0123456789.,-"), line));
                line->setFont(MText::num().font());
                line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
                if (!isAbsent(initial))
                    line->setText(formNumberText(initial.toDouble()));
            } else if (!isAbsent(initial)) {
                line->setText(initial.toString());
            }
            line->setPlaceholderText(field.hint.value_or(QString()));
            // A maxLength of zero or less means the field sets none, and the general bound for its
            // kind applies: names here, free text in the multiline case.
            limitText(line, field.maxLength > 0 ? field.maxLength : engine::textBounds::name);
            connect(line, &QLineEdit::returnPressed, this, [this] { save(); });
            editor = line;
            break;
        }
        case FKind::multiline: {
            auto *text = new QPlainTextEdit(cell);
            // Tab moves on to the next field instead of being typed into the text. Enter stays a
            // line break here, while in a one-line field it saves the form.
            text->setTabChangesFocus(true);
            if (!isAbsent(initial))
                text->setPlainText(initial.toString());
            text->setPlaceholderText(field.hint.value_or(QString()));
            limitText(text, field.maxLength > 0 ? field.maxLength : engine::textBounds::freeText);
            const int lineHeight = QFontMetrics(text->font()).lineSpacing();
            // Room for three lines, the document's margin above and below, and 4 more pixels: with
            // lines of 17 and a margin of 4 that is 51 + 8 + 4 = 63.
            text->setFixedHeight(3 * lineHeight + 2 * int(text->document()->documentMargin()) + 4);
            editor = text;
            break;
        }
        case FKind::select: {
            auto *combo = new QComboBox(cell);
            fitDropdown(combo);
            for (const auto &[value, label] : field.options)
                combo->addItem(label, value);
            // Must follow the addItem() calls, because a combo box selects the first item it gets.
            // Without this the first option would look chosen while m_working holds nothing; -1
            // shows the box with no choice.
            combo->setCurrentIndex(optionIndex(field, m_working.value(field.key)));
            // activated() comes only from the user's choice, not from setCurrentIndex(), so
            // filling the box leaves m_working alone. The lambda holds its own copy of the field.
            connect(combo, &QComboBox::activated, this, [this, field](int index) {
                if (index >= 0 && index < field.options.size())
                    m_working[field.key] = field.options[index].first;
            });
            editor = combo;
            break;
        }
        case FKind::date: {
            auto *box = new DateBox(cell);
            box->setText(formDateText(asDate(m_working.value(field.key))));
            connect(box, &DateBox::clicked, this, [this, field] { pickDate(field); });
            editor = box;
            break;
        }
        // Toggles have already returned above, so one of the other cases has set `editor` when the
        // switch ends.
        case FKind::toggle:
            break;
        }
        editor->setObjectName(QStringLiteral("field_") + field.key);
        m_editors.insert(field.key, editor);

        if (field.suffix && field.isTextLike()) {
            auto *row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(6);
            row->addWidget(editor, 1);
            row->addWidget(new MLabel(*field.suffix, MText::body(), ColorRole::ink3, cell));
            layout->addLayout(row);
        } else {
            layout->addWidget(editor);
        }
        // Only editors with a length limit get a note; a combo box or a date box matches neither
        // cast.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            layout->addWidget(limitNote(line, cell));
        else if (auto *text = qobject_cast<QPlainTextEdit *>(editor))
            layout->addWidget(limitNote(text, cell));
        return cell;
    }

    // Compares as text, so a stored number 3 finds the option "3". A value that no option has
    // gives -1, and m_working keeps it until the user picks another.
    static int optionIndex(const F &field, const QVariant &value)
    {
        if (isAbsent(value))
            return -1;
        for (int i = 0; i < field.options.size(); ++i)
            if (field.options[i].first == value.toString())
                return i;
        return -1;
    }

    // Takes the field by value because the coroutine goes on after its caller has returned; a
    // reference could dangle across the wait.
    QCoro::Task<> pickDate(F field)
    {
        // The form may be destroyed while the picker is open. The guard tells so after the wait,
        // before any member is touched.
        QPointer<FormBody> self(this);
        const QDate current = asDate(m_working.value(field.key));
        auto *calendar = new QCalendarWidget;
        calendar->setObjectName(QStringLiteral("datePicker"));
        calendar->setDateRange(QDate(2020, 1, 1), QDate(2100, 1, 1));
        calendar->setSelectedDate(current.isValid() ? current : QDate::currentDate());
        // One click both picks and closes. The dialog is looked up from the calendar, so it is the
        // picker that closes and not the form behind it.
        connect(calendar, &QCalendarWidget::clicked, calendar,
                [calendar](QDate date) { MDialog::of(calendar)->closeWith(date); });
        const std::optional<QDate> picked = co_await showMDialog<QDate>(this, calendar, field.label);
        // Without a picked date the picker was dismissed, and the field keeps the date it had.
        if (!self || !picked)
            co_return;
        // Both need the new date: saving reads m_working, and the box only shows text. The cast
        // holds because only date fields start pickDate(), and their editor is a DateBox.
        m_working[field.key] = *picked;
        static_cast<DateBox *>(m_editors.value(field.key))->setText(formDateText(*picked));
    }

    // An invalid QVariant stands for "nothing entered" in each kind. The casts are unchecked and
    // rely on makeField() having made that very class for the kind, so the two switches must
    // change together.
    QVariant fieldValue(const F &field) const
    {
        QWidget *editor = m_editors.value(field.key);
        switch (field.kind) {
        case FKind::text: {
            // Outer spaces are dropped, so "  Ana " is saved as "Ana" and a field of spaces alone
            // counts as empty.
            const QString text = static_cast<QLineEdit *>(editor)->text().trimmed();
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        case FKind::multiline: {
            const QString text = static_cast<QPlainTextEdit *>(editor)->toPlainText().trimmed();
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        case FKind::number: {
            const auto number = readFormNumber(static_cast<QLineEdit *>(editor)->text());
            return number ? QVariant(*number) : QVariant();
        }
        case FKind::select:
        case FKind::toggle: {
            // A toggle that had no initial value and was not touched gives no value here, which
            // differs from one switched off, whose value is false.
            const QVariant value = m_working.value(field.key);
            return isAbsent(value) ? QVariant() : value;
        }
        case FKind::date: {
            const QDate date = asDate(m_working.value(field.key));
            return date.isValid() ? QVariant(date) : QVariant();
        }
        }
        return {};
    }

    void showError(const QString &message)
    {
        m_error->setText(message);
        m_error->show();
        m_errorGap->show();
    }

    /** Marks the field's editor, takes the keyboard there and says why the form stays open. */
    void refuse(const F &field, const QString &message)
    {
        QWidget *editor = m_editors.value(field.key);
        markInvalid(editor, true);
        // A select or date field is marked but not focused; the message below the fields is shown
        // for it all the same.
        if (editor && field.isTextLike())
            editor->setFocus(Qt::OtherFocusReason);
        showError(message);
    }

    // Stops at the first refusal, so the user sees one message at a time and the dialog stays open
    // with the entries intact.
    void save()
    {
        // Old marks are cleared first, or a field mended since the last try would stay marked
        // while another one is refused.
        for (QWidget *editor : std::as_const(m_editors))
            markInvalid(editor, false);
        FormValues result;
        for (const F &field : m_fields) {
            const QVariant value = fieldValue(field);
            // Empty fields are stored too, so a saved result contains the key of each field and a
            // caller can tell a cleared value from a field the form did not have.
            result.insert(field.key, value);
            // The text test is for a select option whose value is the empty string: picking it
            // counts as empty. A toggle switched off is not empty, so `required` accepts it.
            const bool empty =
                !value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
            if (field.required && empty) {
                refuse(field, m_s.required(field.label));
                return;
            }
            // A check does not run on an empty field, so an optional e-mail may be left blank and
            // is tested only once something is typed.
            if (!empty && field.check) {
                if (const std::optional<QString> problem = field.check(value)) {
                    refuse(field, *problem);
                    return;
                }
            }
        }
        // Runs last, when each field has passed by itself, so it can compare values that are
        // complete. Its message belongs to no single field, so none is marked.
        if (m_options.validate) {
            if (const auto problem = m_options.validate(result)) {
                showError(*problem);
                return;
            }
        }
        MDialog::of(this)->closeWith(result);
    }

    QList<F> m_fields;
    FormOptions m_options;
    // Entries of text and number fields keep their initial value here and are not updated while
    // the user types. save() walks m_fields, so initial values without a field are not returned.
    QVariantMap m_working;
    // Looks editors up by field key without owning them; the widget tree does. Two fields with one
    // key would share an entry and the later editor would win, so keys must differ.
    QHash<QString, QWidget *> m_editors;
    MLabel *m_error;
    QWidget *m_errorGap;
    QWidget *m_buttonRow;
    // A copy, since save() needs its words long after the constructor's reference may have ended.
    l10n::S m_s;
    bool m_focusedOnce = false;
};

} // namespace

FormValues FormValues::deleteMarker()
{
    FormValues marker;
    marker.insert(deleteKey, true);
    return marker;
}

// All three conditions count: a form's own result with more than one entry is not taken for the
// marker, whatever its keys are.
bool FormValues::isDelete() const
{
    return m_entries.size() == 1 && m_entries.front().first == deleteKey &&
           m_entries.front().second == QVariant(true);
}

// A known key gets its new value in its old place, so keys() keeps the order of first insertion
// and holds no duplicates.
void FormValues::insert(const QString &key, const QVariant &value)
{
    for (auto &entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_entries.append({key, value});
}

// An unknown key and an empty field both give an invalid variant; contains() tells them apart.
QVariant FormValues::value(const QString &key) const
{
    for (const auto &entry : m_entries)
        if (entry.first == key)
            return entry.second;
    return {};
}

bool FormValues::contains(const QString &key) const
{
    for (const auto &entry : m_entries)
        if (entry.first == key)
            return true;
    return false;
}

QStringList FormValues::keys() const
{
    QStringList keys;
    for (const auto &entry : m_entries)
        keys.append(entry.first);
    return keys;
}

// Writes a number as the user would type it: 12.0 becomes "12" and 12.5 becomes "12,5".
// readFormNumber() reads both back to the same value.
QString formNumberText(double value)
{
    constexpr double exactIntegers = 9007199254740992.0; // 2^53: every whole double below is exact
    // The finite test and the bound come before the cast, because turning an infinite or too large
    // double into qint64 is undefined.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < exactIntegers)
        return QString::number(static_cast<qint64>(value));
    // The 'f' format avoids exponents, and the shortest precision writes just enough digits to
    // read back the same double, so 0.1 gives "0,1" and no long tail.
    return QString::number(value, 'f', QLocale::FloatingPointShortest)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

// Takes a variant and returns a problem or nothing, the shape save() expects of a field's check.
std::optional<QString> emailProblem(const QVariant &value)
{
    if (isMailAddress(value.toString()))
        return std::nullopt;
    return l10n::currentS().emailInvalid();
}

std::optional<double> readFormNumber(const QString &text)
{
    // Comma and point both count as the decimal sign and neither groups thousands: "1.234" is a
    // little over one, and "1.234,5" becomes "1.234.5", which fails to parse and gives nothing.
    const QString normalized = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    if (normalized.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double number = normalized.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QList<QList<int>> formRows(const QList<F> &fields)
{
    QList<QList<int>> rows;
    for (int i = 0; i < fields.size(); ++i) {
        // Two halves in a row share a line, and the second is then skipped. Half, half, half, full
        // gives the rows 0 and 1, then 2, then 3; a half without a partner has the whole row.
        if (fields[i].half && i + 1 < fields.size() && fields[i + 1].half) {
            rows.append(QList<int>{i, i + 1});
            ++i;
        } else {
            rows.append(QList<int>{i});
        }
    }
    return rows;
}

QString formDateText(const QDate &date)
{
    if (!date.isValid())
        return QStringLiteral("–");
    // The language is asked for at each call, so the text follows the one in use when it is made.
    return l10n::dateText(date, l10n::StringsScope::instance().s().lang());
}

// The parameters are held by value so that they outlive the suspension while the dialog is open. A
// dismissed dialog gives an empty optional, which is distinct from the delete marker.
QCoro::Task<std::optional<FormValues>> showForm(QWidget *context, QList<F> fields, QString title,
                                                FormOptions options)
{
    auto *body = new FormBody(std::move(fields), std::move(options), l10n::currentS());
    // Named first: GCC 12 cannot take a braced list inside a co_await expression.
    QList<QWidget *> actions{body->buttonRow()};
    co_return co_await showMDialog<FormValues>(context, body, std::move(title), std::move(actions));
}

} // namespace mirovel::shared
