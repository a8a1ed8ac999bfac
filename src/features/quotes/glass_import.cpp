/*
 * Takes glass rows from a photographed or PDF sheet, lets the user correct them and hands them
 * back to the awaiting caller. importGlassSheet picks the file and creates a GlassSheet, which
 * starts reading at once; the answer passes through glassRowsFrom, which uses matchGlass to tie
 * each row to a known type. The widget's state lies in m_error and m_rows, and refresh has to
 * follow each change to them, since it redraws everything from these two. The accepted and
 * cancelled signals close the dialog in runGlassSheet, which showGlassSheet also uses for rows
 * that already exist.
 */
#include "features/quotes/glass_import.h"

#include "data/repo.h"
#include "data/run_off_thread.h"
#include "engine/rounding.h"
#include "features/quotes/sketch_reading.h"
#include "features/quotes/sketch_texts.h"
#include "features/quotes/sketch_widgets.h"
#include "l10n/glass_texts.h"
#include "l10n/strings_scope.h"
#include "shared/formats.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/open_file.h"
#include "shared/toast.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace mirovel::features::quotes {

namespace {

using theme::ColorRole;
using theme::MText;

/** Letters a to z and digits alone, in lower case: "4/16/4 Float" is "4164float". */
QString normGlassName(const QString &text)
{
    QString norm;
    for (const QChar c : text.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            norm += c;
    }
    return norm;
}

/** A number of the reading, or nothing when absent or not a number. */
std::optional<double> sheetNumber(const Json &row, const char *key)
{
    const auto found = row.find(key);
    if (found == row.end() || !found->is_number())
        return std::nullopt;
    const double value = found->get<double>();
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Numbers are accepted too, because a glass noted as 4164 may arrive as a number and can still be
// matched by name. Other types and absent keys give an empty text.
QString sheetText(const Json &row, const char *key)
{
    const auto found = row.find(key);
    if (found == row.end())
        return {};
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>());
    if (found->is_number_integer())
        return QString::number(found->get<long long>());
    if (found->is_number())
        return QString::number(found->get<double>());
    return {};
}

/** One row of the sheet: tapping it corrects it. */
class SheetRow : public QWidget
{
public:
    SheetRow(std::function<void()> tapped, QWidget *parent) : QWidget(parent), m_tapped(std::move(tapped))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Fires on release and only inside the row, so a press that is dragged off the row does
        // nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_tapped();
    }

private:
    std::function<void()> m_tapped;
};

// takeAt passes the layout item to the caller, hence the delete. The widget itself goes through
// deleteLater, because a row's own delete button can lead here through removeRow and refresh, and
// destroying it at once would remove the sender while its signal is still running.
QLayout *emptySheetLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    return layout;
}

} // namespace

// Tries the surest evidence first: the same normalised name, then one name contained in the other,
// then the price. Within the two name passes the first type in the list wins. Exact names get a
// full pass of their own so that an earlier, merely similar type cannot take the place of an exact
// one.
std::optional<engine::GlassRef> matchGlass(const std::vector<engine::GlassRef> &types, const QString &name,
                                           double price)
{
    const QString wanted = normGlassName(name);
    if (!wanted.isEmpty()) {
        for (const engine::GlassRef &type : types) {
            if (normGlassName(QString::fromStdString(type.name)) == wanted)
                return type;
        }
        for (const engine::GlassRef &type : types) {
            const QString have = normGlassName(QString::fromStdString(type.name));
            if (have.contains(wanted) || wanted.contains(have))
                return type;
        }
    }
    // Reached only when the name gave nothing. Prices count as equal below half a cent apart, so
    // 42.50 matches 42.504. Two types at the same price leave the choice open, and the row stays
    // without a type.
    if (price > 0) {
        std::optional<engine::GlassRef> only;
        int found = 0;
        for (const engine::GlassRef &type : types) {
            if (std::abs(type.priceM2 - price) < 0.005) {
                only = type;
                ++found;
            }
        }
        if (found == 1)
            return only;
    }
    return std::nullopt;
}

// Malformed input does not raise an error: a result without a list of rows gives no entries, and a
// row that is no object or has no usable size is skipped.
std::vector<GlassEntry> glassRowsFrom(const Json &result, const std::vector<engine::GlassRef> &types)
{
    std::vector<GlassEntry> entries;
    // find is asked only of an object; the test below repeats the object check before it looks at
    // the iterator.
    const auto rows = result.is_object() ? result.find("rows") : result.end();
    if (!result.is_object() || rows == result.end() || !rows->is_array())
        return entries;
    for (const Json &row : *rows) {
        if (!row.is_object())
            continue;
        const double width = sheetNumber(row, "width_mm").value_or(0);
        const double height = sheetNumber(row, "height_mm").value_or(0);
        // Written as a negated range, so an absent size, which counts as 0, is dropped as well.
        // Both sides must lie above 0 and at most at 10000 mm.
        if (!(width > 0 && width <= 10000 && height > 0 && height <= 10000))
            continue;
        const double price = sheetNumber(row, "price_m2").value_or(0);
        const QString name = sheetText(row, "glass").trimmed();
        const std::optional<engine::GlassRef> type = matchGlass(types, name, price);
        GlassEntry entry;
        // A row without a match keeps the sheet's own wording and an empty id. If the name is
        // empty as well, refresh blocks adding until the user picks a type.
        entry.glassId = type ? QString::fromStdString(type->id) : QString();
        entry.name = type ? QString::fromStdString(type->name) : name;
        entry.widthMm = std::round(width);
        entry.heightMm = std::round(height);
        const double qty = sheetNumber(row, "qty").value_or(1);
        // Clamped before the cast so that a huge number cannot overflow the int; 0 or a negative
        // count becomes 1, and 2.9 becomes 2.
        entry.pieces = int(std::clamp(std::trunc(qty), 1.0, 9999.0));
        // The sheet's price goes before the type's list price; with neither, the row costs 0. The
        // cost price below can only come from the matched type.
        entry.priceM2 = price > 0 ? price : type ? type->priceM2 : 0;
        entry.costM2 = type ? type->costM2 : std::nullopt;
        entry.another = false;
        entries.push_back(std::move(entry));
    }
    return entries;
}

double glassRowAmount(const GlassEntry &row)
{
    // Square millimetres become square metres: 1000 × 500 mm is 0.5 m², and 4 pieces at 30 give
    // 60.00. Each row is rounded by itself, so the total in refresh is the sum of the amounts the
    // rows display.
    return engine::round2(row.widthMm * row.heightMm / 1'000'000.0 * row.pieces * row.priceM2);
}

// The order matters: build creates the widgets that refresh fills, and refresh shows the reading
// message before read starts. The task is not awaited here, and `repo` is held by reference, so it
// must outlive the reading.
GlassSheet::GlassSheet(data::Repo &repo, QByteArray bytes, bool isPdf, std::vector<engine::GlassRef> types,
                       QWidget *parent)
    : QWidget(parent), m_types(std::move(types))
{
    build();
    refresh();
    read(repo, std::move(bytes), isPdf);
}

// Starts no reading. With rows the list appears at once; without them the reading message stays
// until showFailure replaces it.
GlassSheet::GlassSheet(std::optional<std::vector<GlassEntry>> rows, std::vector<engine::GlassRef> types,
                       QWidget *parent)
    : QWidget(parent), m_types(std::move(types)), m_rows(std::move(rows))
{
    build();
    refresh();
}

// An error outranks rows in refresh, so the list is hidden even if rows are present.
void GlassSheet::showFailure(const QString &code)
{
    m_error = code;
    refresh();
}

// Creates the fixed parts once. Rows, total and the label of the add button are left to refresh,
// as they change with the rows.
void GlassSheet::build()
{
    setObjectName(QStringLiteral("glassSheet"));
    const l10n::S &s = l10n::currentS();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_message = new ReadingMessage(QStringLiteral("glassSheetMessage"), this);
    column->addWidget(m_message);

    m_content = new QWidget(this);
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(12);
    m_hint = new shared::MLabel(texts::checkRows(s), MText::bodyS(), ColorRole::ink3, m_content);
    m_hint->setObjectName(QStringLiteral("glassSheetHint"));
    m_hint->setWordWrap(true);
    content->addWidget(m_hint);
    auto *box = new shared::MCard(m_content);
    box->setRadius(6);
    m_list = new QVBoxLayout(box);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    content->addWidget(box);
    auto *totalRow = new QHBoxLayout;
    m_totalLabel = new shared::MLabel(texts::totalWord(s), MText::body(), ColorRole::ink2, m_content);
    m_total = new shared::MLabel(MText::weight(MText::numM(), 500), ColorRole::ink, m_content);
    m_total->setObjectName(QStringLiteral("glassSheetTotal"));
    totalRow->addWidget(m_totalLabel, 1);
    totalRow->addWidget(m_total);
    content->addLayout(totalRow);
    column->addWidget(m_content);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new shared::MButton(texts::cancelWord(s), shared::MButtonKind::secondary, this);
    m_cancel->setObjectName(QStringLiteral("glassSheetCancel"));
    buttons->addWidget(m_cancel);
    m_add = new shared::MButton(QString(), shared::MButtonKind::accent, this);
    m_add->setObjectName(QStringLiteral("glassSheetAdd"));
    buttons->addWidget(m_add);
    column->addLayout(buttons);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { emit cancelled(); });
    connect(m_add, &QAbstractButton::clicked, this, [this] {
        if (m_rows)
            emit accepted(*m_rows);
    });
}

// The widget may be destroyed during either wait, which is why `self` guards the rest. Between the
// two waits only `repo` and local values are used, so one check after the second is enough.
QCoro::Task<> GlassSheet::read(data::Repo &repo, QByteArray bytes, bool isPdf)
{
    const QPointer<GlassSheet> self(this);
    ReadingFile file{bytes, QStringLiteral("application/pdf")};
    if (!isPdf) {
        // The lambda carries its own copy of the bytes, so the worker thread touches no member of
        // the widget. A PDF skips this step and is sent as it is.
        auto prepare = [bytes] { return photoToSend(bytes); };
        file = co_await data::runOffThread(std::move(prepare));
    }
    const ReadingReply reply = co_await readSketch(repo, std::move(file), true);
    // Closed while it read: the answer is dropped.
    if (!self)
        co_return;
    if (!reply.result) {
        m_error = reply.error;
    } else {
        // A reading without one usable row is reported as the error "empty" instead of showing an
        // empty list.
        m_rows = glassRowsFrom(*reply.result, m_types);
        if (m_rows->empty())
            m_error = QStringLiteral("empty");
    }
    refresh();
}

// Derives one of three states: an error means failed, neither error nor rows means still reading,
// and rows alone show the list.
void GlassSheet::refresh()
{
    const l10n::S &s = l10n::currentS();
    const bool failed = m_error.has_value();
    const bool reading = !failed && !m_rows;
    m_message->setVisible(failed || reading);
    m_content->setVisible(!failed && !reading);
    m_add->setVisible(!failed && !reading);
    if (failed)
        m_message->show(glassErrorText(s, *m_error), false);
    else if (reading)
        m_message->show(texts::readingSheet(s), true);
    // Below this point m_rows is certain to hold a value and may be dereferenced.
    if (failed || reading)
        return;

    // All rows are rebuilt each time, because every row widget keeps its index in its handlers and
    // an index goes stale once a row is removed.
    emptySheetLayout(m_list);
    double total = 0;
    // One row with a blank name is enough to disable the add button, although its amount still
    // counts towards the total.
    bool named = true;
    for (std::size_t i = 0; i < m_rows->size(); ++i) {
        const GlassEntry &row = (*m_rows)[i];
        QWidget *entry = sheetRow(s, i);
        named = named && !row.name.trimmed().isEmpty();
        total += glassRowAmount(row);
        if (i > 0) {
            auto *rule = new shared::MCard;
            rule->setRadius(0);
            rule->setBorder(ColorRole::line, 0);
            rule->setBackground(ColorRole::line);
            rule->setFixedHeight(1);
            m_list->addWidget(rule);
        }
        m_list->addWidget(entry);
    }
    m_total->setText(shared::euro(total));
    m_add->setText(texts::addRows(s, int(m_rows->size())));
    m_add->setEnabled(!m_rows->empty() && named);
}

/** Row `i`: its size and pieces, its type and price (or the call to pick a type), its amount and
 *  removal; a tap on it edits it. */
QWidget *GlassSheet::sheetRow(const l10n::S &s, std::size_t i)
{
    // This reference is good only while the row is built; the handlers capture the index instead,
    // since erasing from the vector would invalidate it.
    const GlassEntry &row = (*m_rows)[i];
    const QString n = QString::number(i);
    // Created without a parent; the layout in refresh adopts it when the row is added.
    auto *entry = new SheetRow([this, i] { edit(int(i)); }, nullptr);
    entry->setObjectName(QStringLiteral("glassSheetRow_") + n);
    auto *line = new QHBoxLayout(entry);
    line->setContentsMargins(12, 8, 8, 8);
    line->setSpacing(12);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto *size =
        new shared::MLabel(l10n::glassCm(row.widthMm) + QStringLiteral(" × ") + l10n::glassCm(row.heightMm) +
                               QStringLiteral(" cm · ") + texts::piecesCount(s, row.pieces),
                           MText::num(), ColorRole::ink, entry);
    size->setObjectName(QStringLiteral("glassSheetRowSize_") + n);
    lines->addWidget(size);
    auto *name = new shared::MLabel(MText::bodyS(), ColorRole::ink3, entry);
    name->setObjectName(QStringLiteral("glassSheetRowName_") + n);
    if (row.name.trimmed().isEmpty()) {
        name->setText(texts::pickGlassType(s));
        name->setRole(ColorRole::danger);
    } else {
        const QString full =
            row.name + QStringLiteral(" · ") + shared::euro(row.priceM2) + QStringLiteral("/m²");
        // Cut to 300 pixels so that a long glass name cannot widen the dialog; the tooltip holds
        // the full text.
        name->setText(name->fontMetrics().elidedText(full, Qt::ElideRight, 300));
        name->setToolTip(shared::plainToolTip(full));
    }
    lines->addWidget(name);
    line->addLayout(lines, 1);
    auto *money = new shared::MLabel(shared::euro(glassRowAmount(row)), MText::num(), ColorRole::ink, entry);
    money->setObjectName(QStringLiteral("glassSheetRowAmount_") + n);
    line->addWidget(money);
    auto *remove = new SketchIconButton(crossIcon(), entry);
    remove->setObjectName(QStringLiteral("glassSheetRowDelete_") + n);
    remove->setToolTip(texts::deleteWord(s));
    connect(remove, &QAbstractButton::clicked, this, [this, i] { removeRow(int(i)); });
    line->addWidget(remove);
    return entry;
}

QCoro::Task<> GlassSheet::edit(int index)
{
    if (!m_rows || index < 0 || index >= int(m_rows->size()))
        co_return;
    const QPointer<GlassSheet> self(this);
    // A copy, because the rows can change while the dialog is open. For the same reason the index
    // is checked again after the wait.
    const GlassEntry draft = (*m_rows)[std::size_t(index)];
    const std::optional<GlassEntry> entry = co_await showGlassDialog(this, m_types, draft);
    if (!self || !entry || !m_rows || index >= int(m_rows->size()))
        co_return;
    GlassEntry changed = *entry;
    // The flag concerns the dialog's answer and is not kept in a row, which matches what
    // glassRowsFrom sets.
    changed.another = false;
    (*m_rows)[std::size_t(index)] = changed;
    refresh();
}

// Later rows move up by one, so removing row 1 of three turns row 2 into row 1; refresh then gives
// the widgets their new indices.
void GlassSheet::removeRow(int index)
{
    if (!m_rows || index < 0 || index >= int(m_rows->size()))
        return;
    m_rows->erase(m_rows->begin() + index);
    refresh();
}

namespace {

// The dialog is looked up only when a signal arrives, because the sheet is not yet inside one when
// the connections are made. Accepting closes it with the rows as its result, cancelling rejects
// it.
QCoro::Task<std::optional<std::vector<GlassEntry>>> runGlassSheet(QWidget *context, GlassSheet *sheet)
{
    QObject::connect(sheet, &GlassSheet::accepted, sheet, [sheet](const std::vector<GlassEntry> &rows) {
        if (shared::MDialog *dialog = shared::MDialog::of(sheet))
            dialog->closeWith(rows);
    });
    QObject::connect(sheet, &GlassSheet::cancelled, sheet, [sheet] {
        if (shared::MDialog *dialog = shared::MDialog::of(sheet))
            dialog->reject();
    });
    co_return co_await shared::showMDialog<std::vector<GlassEntry>>(context, sheet,
                                                                    texts::glassFromSheet(l10n::currentS()));
}

} // namespace

// Gives nothing when the user picks no file, the file is empty or too large, or `context` is
// destroyed while the picker is open; only the size limit shows a message.
QCoro::Task<std::optional<std::vector<GlassEntry>>> importGlassSheet(QWidget *context, data::Repo &repo,
                                                                     std::vector<engine::GlassRef> types)
{
    const QPointer<QWidget> alive(context);
    const l10n::S &s = l10n::currentS();
    const std::optional<QString> path =
        co_await shared::pickFileToOpen(context, texts::glassFromSheet(s) + QStringLiteral(" · file"),
                                        pickerFilter(), QStringLiteral("glassSheetPicker"));
    if (!alive || !path)
        co_return std::nullopt;
    const shared::ReadFile file = shared::readFileAtMost(*path, kMaxPickedFile);
    if (file.tooLarge) {
        shared::showMToast(context, texts::fileTooLarge(l10n::currentS()), true);
        co_return std::nullopt;
    }
    if (file.bytes.isEmpty())
        co_return std::nullopt;
    // The PDF test looks at both path and content, and its result decides whether read sends the
    // bytes as they are or prepares them as a photo. Reading begins here, before the dialog opens.
    auto *sheet = new GlassSheet(repo, file.bytes, isPdfFile(*path, file.bytes), std::move(types));
    co_return co_await runGlassSheet(context, sheet);
}

// Opens the same dialog for rows that are already known, so no repository is needed and nothing is
// read.
QCoro::Task<std::optional<std::vector<GlassEntry>>>
showGlassSheet(QWidget *context, std::vector<GlassEntry> rows, std::vector<engine::GlassRef> types)
{
    auto *sheet = new GlassSheet(std::move(rows), std::move(types));
    co_return co_await runGlassSheet(context, sheet);
}

} // namespace mirovel::features::quotes
