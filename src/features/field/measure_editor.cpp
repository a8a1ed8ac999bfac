#include "features/field/measure_editor.h"

#include "data/repo.h"
#include "data/row_reading.h"
#include "engine/json_read.h"
#include "engine/text_rules.h"
#include "features/field/measure_icons.h"
#include "features/field/measure_line_card.h"
#include "features/field/measure_texts.h"
#include "features/field/visit_form.h"
#include "features/shell/shell_icons.h"
#include "l10n/strings_scope.h"
#include "shared/error_text.h"
#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/overline.h"
#include "shared/page.h"
#include "shared/page_background.h"
#include "shared/run_action.h"
#include "shared/scroll_column.h"
#include "shared/text_entry.h"
#include "shared/toast.h"
#include "theme/theme.h"

#include <QDateTime>
#include <QDebug>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace mirovel::features::field {

namespace {

using theme::ColorRole;
namespace texts = measure_texts;

/** An input of the customer block. An editable one stops at `bound`, where the service stops, and says
 *  so under it; a read-only one shows what is stored, whole. */
QLineEdit *iconField(const QString &name, const QString &text, const QIcon &icon, bool readOnly,
                     std::size_t bound, QVBoxLayout *column, QWidget *parent)
{
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(name);
    field->setReadOnly(readOnly);
    field->addAction(
        QIcon(shared::tintedIcon(icon, 16, theme::Theme::colors().ink3, field->devicePixelRatioF())),
        QLineEdit::LeadingPosition);
    column->addWidget(field);
    if (!readOnly) {
        shared::limitText(field, bound);
        column->addWidget(shared::limitNote(field, parent));
    }
    return field;
}

} // namespace

MeasureEditor::MeasureEditor(data::Repo &repo, std::optional<Json> row, bool readOnly, QWidget *parent)
    : QWidget(parent), m_repo(repo), m_row(std::move(row)), m_readOnly(readOnly)
{
    setObjectName(QStringLiteral("measureEditor"));
    setAutoFillBackground(true);
    shared::usePageBackground(this);

    readLines();
    buildHeader();
    buildContent();
    layOutPage();

    rebuildCards();
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, [this] {
        setTexts();
        rebuildCards();
    });
    setTexts();
    m_shown = visitValues(false, QString());
}

bool MeasureEditor::hasUnstoredInput() const
{
    return !m_readOnly && visitValues(false, QString()) != m_shown;
}

QCoro::Task<> MeasureEditor::leave()
{
    const QPointer<MeasureEditor> self(this);
    const bool leaving = co_await mayLeave();
    if (self && leaving)
        emit closed(false);
}

QCoro::Task<bool> MeasureEditor::mayLeave()
{
    if (m_busy)
        co_return false;
    if (!hasUnstoredInput())
        co_return true;
    // Nothing typed here waits anywhere else (measurements are never queued): leaving drops it, so the
    // user is asked first.
    const l10n::S &s = l10n::currentS();
    const QPointer<MeasureEditor> self(this);
    m_busy = true;
    auto *body = new shared::MLabel(texts::leaveText(s), theme::MText::body(), ColorRole::ink2);
    body->setObjectName(QStringLiteral("leaveText"));
    body->setWordWrap(true);
    // Named first: GCC 12 miscompiles a braced list inside a co_await expression.
    const QList<QWidget *> answers{shared::answerButton(texts::keepEditing(s), shared::MButtonKind::secondary,
                                                        QStringLiteral("leaveKeep"), false),
                                   shared::answerButton(texts::discard(s), shared::MButtonKind::primary,
                                                        QStringLiteral("leaveDiscard"), true)};
    const std::optional<bool> discard =
        co_await shared::showMDialog<bool>(this, body, texts::leaveTitle(s), answers);
    if (!self)
        co_return false;
    m_busy = false;
    co_return discard.value_or(false);
}

void MeasureEditor::readLines()
{
    // Stored lines are outside input: a line that cannot be read leaves the measurement read-only, so
    // that no save writes the lines shown over the ones that could not be.
    const Json stored = m_row && m_row->is_object() ? m_row->value("measurements", Json()) : Json();
    try {
        m_lines = measureLines(stored);
    } catch (const engine::JsonReadError &) {
        m_readOnly = true;
        m_lines.clear();
        if (stored.is_array())
            for (const Json &line : stored) {
                try {
                    m_lines.push_back(MeasureLine::fromJson(line));
                } catch (const engine::JsonReadError &) {
                }
            }
    }
    if (m_lines.empty() && !m_readOnly)
        m_lines.push_back(MeasureLine{});
}

void MeasureEditor::buildHeader()
{
    m_header = new shared::PageHeader(QString(), this);
    m_header->setObjectName(QStringLiteral("measureHeader"));
    auto *back = new shared::MButton(QString(), shared::MButtonKind::ghost);
    back->setObjectName(QStringLiteral("measureBack"));
    back->setIcon(shared::kitIcon(shared::KitIcon::back));
    m_header->setLeading(back);
    connect(back, &QAbstractButton::clicked, this, [this] { leave(); });
}

void MeasureEditor::buildContent()
{
    auto *scroll = new shared::ScrollColumn(this);
    m_scroll = scroll;
    scroll->setMaxColumnWidth(720);
    QVBoxLayout *column = scroll->column();
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(10);
    QWidget *content = scroll->content();
    m_customerCaption = new shared::Overline(QString(), content);
    column->addWidget(m_customerCaption);
    // The contact becomes the quote's customer: bound as a customer's name and phone are.
    const Json row = m_row.value_or(Json());
    m_name = iconField(QStringLiteral("measureName"), data::textOrEmpty(row, "contact_name"),
                       shell::shellIcon(QStringLiteral("person")), m_readOnly, engine::textBounds::name,
                       column, content);
    m_phone =
        iconField(QStringLiteral("measurePhone"), data::textOrEmpty(row, "contact_phone"),
                  measureIcon(MeasureIcon::phone), m_readOnly, engine::textBounds::name, column, content);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_address =
        iconField(QStringLiteral("measureAddress"), data::textOrEmpty(row, "address"),
                  measureIcon(MeasureIcon::place), m_readOnly, engine::textBounds::freeText, column, content);
    column->addSpacing(8);
    m_sizesCaption = new shared::Overline(QString(), content);
    m_sizesCaption->setObjectName(QStringLiteral("measureSizes"));
    column->addWidget(m_sizesCaption);
    m_cardColumn = new QVBoxLayout;
    m_cardColumn->setSpacing(10);
    column->addLayout(m_cardColumn);
    if (!m_readOnly) {
        m_addSize = new shared::MButton(QString(), shared::MButtonKind::secondary, content);
        m_addSize->setObjectName(QStringLiteral("measureAddSize"));
        m_addSize->setIcon(shared::kitIcon(shared::KitIcon::plus));
        m_addSize->setExpand(true);
        column->addWidget(m_addSize);
        connect(m_addSize, &QAbstractButton::clicked, this, [this] {
            if (m_busy)
                return;
            MeasureLine added;
            added.kind = m_lines.empty() ? QStringLiteral("window2") : m_lines.back().kind;
            m_lines.push_back(added);
            rebuildCards();
        });
    }
    column->addSpacing(8);
    m_notes = new QPlainTextEdit(data::textOrEmpty(m_row.value_or(Json()), "notes"), content);
    m_notes->setObjectName(QStringLiteral("measureNotes"));
    m_notes->setReadOnly(m_readOnly);
    m_notes->setTabChangesFocus(true);
    const int lineHeight = QFontMetrics(m_notes->font()).lineSpacing();
    const int margins = 2 * int(m_notes->document()->documentMargin()) + 4;
    m_notes->setMinimumHeight(2 * lineHeight + margins);
    m_notes->setMaximumHeight(6 * lineHeight + margins);
    column->addWidget(m_notes);
    if (!m_readOnly) {
        shared::limitText(m_notes, engine::textBounds::freeText);
        column->addWidget(shared::limitNote(m_notes, content));
    }
    column->addStretch(1);
}

void MeasureEditor::layOutPage()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_scroll, 1);

    if (!m_readOnly) {
        auto *bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("measureBar"));
        auto *buttons = new QHBoxLayout(bar);
        buttons->setContentsMargins(16, 10, 16, 12);
        buttons->setSpacing(10);
        m_save = new shared::MButton(QString(), shared::MButtonKind::secondary, bar);
        m_save->setObjectName(QStringLiteral("measureSave"));
        m_save->setExpand(true);
        m_send = new shared::MButton(QString(), shared::MButtonKind::accent, bar);
        m_send->setObjectName(QStringLiteral("measureSend"));
        m_send->setIcon(measureIcon(MeasureIcon::send));
        m_send->setExpand(true);
        buttons->addWidget(m_save, 1);
        buttons->addWidget(m_send, 2);
        layout->addWidget(bar);
        connect(m_save, &QAbstractButton::clicked, this, [this] { save(false); });
        connect(m_send, &QAbstractButton::clicked, this, [this] { save(true); });
    }
}

QList<MeasureLineCard *> MeasureEditor::cards() const
{
    QList<MeasureLineCard *> cards;
    for (int i = 0; i < m_cardColumn->count(); ++i)
        if (auto *card = qobject_cast<MeasureLineCard *>(m_cardColumn->itemAt(i)->widget()))
            cards.append(card);
    return cards;
}

void MeasureEditor::setTexts()
{
    const l10n::S &s = l10n::currentS();
    m_header->setTitle(m_readOnly ? texts::measurements(s) : texts::measurement(s));
    m_customerCaption->setText(texts::customer(s));
    m_name->setPlaceholderText(texts::fullName(s));
    m_phone->setPlaceholderText(texts::phone(s));
    m_address->setPlaceholderText(texts::address(s));
    m_sizesCaption->setText(texts::sizes(s) + QStringLiteral(" · ") + QString::number(m_lines.size()));
    if (m_addSize)
        m_addSize->setText(texts::addSize(s));
    m_notes->setPlaceholderText(texts::notesForOffice(s));
    if (m_save) {
        m_save->setText(s.save());
        m_send->setText(texts::sendToOffice(s));
    }
}

void MeasureEditor::rebuildCards()
{
    // Every card starts afresh, its fields read from the lines again: a card's place (and so its
    // number) changes whenever a line is added, copied or removed.
    while (QLayoutItem *item = m_cardColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QPointer<MeasureEditor> self(this);
    for (int i = 0; i < int(m_lines.size()); ++i) {
        MeasureLineCard::Actions actions;
        actions.changed = [self, i](const MeasureLine &line) {
            if (self && i < int(self->m_lines.size()))
                self->m_lines[std::size_t(i)] = line;
        };
        actions.copy = [self, i] {
            if (!self || self->m_busy || i >= int(self->m_lines.size()))
                return;
            const MeasureLine copied = self->m_lines[std::size_t(i)];
            self->m_lines.insert(self->m_lines.begin() + i + 1, copied);
            self->scheduleRebuild();
        };
        if (m_lines.size() >= 2)
            actions.remove = [self, i] {
                if (!self || self->m_busy || self->m_lines.size() < 2 || i >= int(self->m_lines.size()))
                    return;
                self->m_lines.erase(self->m_lines.begin() + i);
                self->scheduleRebuild();
            };
        m_cardColumn->addWidget(
            new MeasureLineCard(i, m_lines[std::size_t(i)], m_readOnly, actions, m_scroll->widget()));
    }
    m_sizesCaption->setText(texts::sizes(l10n::currentS()) + QStringLiteral(" · ") +
                            QString::number(m_lines.size()));
}

void MeasureEditor::scheduleRebuild()
{
    // After the click that asked for it: its card is deleted with the others.
    const QPointer<MeasureEditor> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->rebuildCards();
        },
        Qt::QueuedConnection);
}

void MeasureEditor::setBusy(bool busy)
{
    m_busy = busy;
    // While a save runs the list takes no taps and no scrolling.
    m_scroll->setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    m_scroll->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    m_scroll->widget()->setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    if (m_save) {
        m_save->setEnabled(!busy);
        m_send->setEnabled(!busy);
    }
}

Json MeasureEditor::visitValues(bool send, const QString &now) const
{
    Json values = Json::object();
    values["kind"] = "measurement";
    values["contact_name"] = m_name->text().trimmed().toStdString();
    values["contact_phone"] = m_phone->text().trimmed().toStdString();
    values["address"] = m_address->text().trimmed().toStdString();
    values["notes"] = m_notes->toPlainText().trimmed().toStdString();
    Json lines = Json::array();
    for (const MeasureLine &line : m_lines)
        lines.push_back(line.toJson());
    values["measurements"] = lines;
    values["status"] = send ? "done" : "in_progress";
    if (send) {
        values["sent_at"] = now.toStdString();
        values["completed_at"] = now.toStdString();
    }
    return values;
}

QCoro::Task<> MeasureEditor::save(bool send)
{
    if (m_readOnly || m_busy)
        co_return;
    const l10n::S &s = l10n::currentS();
    if (send &&
        std::none_of(m_lines.begin(), m_lines.end(), [](const MeasureLine &line) { return line.valid(); })) {
        shared::showMToast(this, texts::enterOneSize(s), true);
        co_return;
    }
    if (send) {
        // A line the quote cannot take is said before it goes: the office would find it missing.
        if (const QStringList leftOut = leftOutLines(m_lines, s); !leftOut.isEmpty()) {
            const QPointer<MeasureEditor> asking(this);
            m_busy = true;
            // Named first: GCC 12 miscompiles a braced list inside a co_await expression.
            const QList<QWidget *> answers{
                shared::answerButton(texts::correctSizes(s), shared::MButtonKind::secondary,
                                     QStringLiteral("leftOutBack"), false),
                shared::answerButton(texts::sendAnyway(s), shared::MButtonKind::accent,
                                     QStringLiteral("leftOutSend"), true)};
            const std::optional<bool> sendAnyway = co_await shared::showMDialog<bool>(
                this, leftOutBody(texts::cannotTakeIntro(s), leftOut), texts::cannotTakeTitle(s), answers);
            if (!asking)
                co_return;
            m_busy = false;
            if (!sendAnyway.value_or(false))
                co_return;
        }
    }
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    const Json values = visitValues(send, now);
    const QString id = data::textOrEmpty(m_row.value_or(Json()), "id");
    data::Repo *repo = &m_repo;
    const std::optional<QString> userId = m_repo.userId();
    const QPointer<MeasureEditor> self(this);
    const shared::ActionWork work = [repo, id, values, now,
                                     userId](shared::ActionScope &scope) -> QCoro::Task<> {
        const QString table = QStringLiteral("visits");
        if (id.isEmpty()) {
            Json row = values;
            row["starts_at"] = now.toStdString();
            row["created_by"] = userId ? Json(userId->toStdString()) : Json(nullptr);
            row["assignees"] = userId ? Json::array({userId->toStdString()}) : Json::array();
            co_await scope.wait(repo->insert(table, row));
        } else {
            co_await scope.wait(repo->update(table, id, values));
        }
    };
    shared::ActionOptions options;
    options.button = send ? m_send : m_save;
    options.busy = [self](bool busy) {
        if (self)
            self->setBusy(busy);
    };
    options.success = send ? texts::sentToOffice(s) : s.saved();
    options.failureText = [](const std::exception &error) {
        qDebug().noquote() << QStringLiteral("MEASURE_SAVE: ") + QString::fromUtf8(error.what());
        return shared::errorText(l10n::currentS(), error);
    };
    options.done = [self] {
        if (self)
            emit self->closed(true);
    };
    co_await shared::runAction(this, work, std::move(options));
}

} // namespace mirovel::features::field
