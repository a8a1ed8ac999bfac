/*
 * Shows the calendar of social posts in the back office, with the Meta connection above it and a
 * dialog for a single post. SocialSection keeps the last loaded account and posts; load() replaces
 * both together and render() queues a rebuild of the whole content and of the open detail from
 * them. A tap on a PostRow opens the detail, whose buttons start coroutines that ask the user
 * where needed, call the SocialBackend, reload and end with a toast. These coroutines hold the
 * section through a QPointer and must test it after each wait, since the section can go while a
 * call or a dialog is open. EditBody gathers the changed values of one post and hands them back as
 * Json; the section does the saving.
 */
#include "data/row_reading.h"
#include "engine/json_read.h"
#include "features/back_office/back_office_dialog.h"
#include "features/back_office/back_office_filters.h"
#include "features/back_office/back_office_icons.h"
#include "features/back_office/back_office_image.h"
#include "features/back_office/back_office_links.h"
#include "features/back_office/back_office_one_line.h"
#include "features/back_office/back_office_sections.h"
#include "features/back_office/back_office_values.h"
#include "features/back_office/back_office_view.h"
#include "features/back_office/publish_icons.h"
#include "features/back_office/social_backend.h"
#include "features/back_office/social_model.h"
#include "features/back_office/social_texts.h"
#include "features/shell/shell_icons.h"
#include "l10n/nouns.h"
#include "l10n/strings_scope.h"
#include "shared/error_text.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_chip.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/m_switch.h"
#include "shared/spinner.h"
#include "shared/toast.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace mirovel::features::back_office {

using theme::ColorRole;
using theme::MText;

namespace {

/** How often the open section looks again while a post is being published. */
constexpr int kRefreshMs = 20000;

/** The words of a stored or answered error (empty for none). */
QString errorWords(const QString &stored)
{
    // Trimmed first, so a stored error of nothing but spaces counts as no error and yields no
    // words.
    const QString error = stored.trimmed();
    return error.isEmpty() ? QString() : texts::socialErrorWords(l10n::currentS(), error);
}

/** What a refused call of the social function says: what did not happen, then the reply's error in
 *  words (the network's own words as it gave them) when it names one. */
QString refusalText(const Json &reply, const QString &what)
{
    return texts::socialFailure(what, errorWords(data::textOrEmpty(reply, "error")));
}

/** The text of a failed call: what failed, then why in words. */
QString failureText(const QString &what, const std::exception &error)
{
    return texts::socialFailure(what, shared::errorText(l10n::currentS(), error));
}

// The icon is chosen by the post's "kind"; a missing kind or one outside carousel, reel and story
// gets the picture icon, so a caller can count on having one.
QIcon kindIcon(const Json &post)
{
    const QString kind = data::textOrEmpty(post, "kind");
    if (kind == QLatin1String("carousel"))
        return publishIcon(PublishIcon::carousel);
    if (kind == QLatin1String("reel"))
        return publishIcon(PublishIcon::film);
    if (kind == QLatin1String("story"))
        return publishIcon(PublishIcon::stories);
    return publishIcon(PublishIcon::image);
}

/** A post's state as a chip. */
shared::MChip *standChip(SocialStand stand, QWidget *parent)
{
    // One stand's look: its word, the colour of the word and the ground behind it.
    struct Look
    {
        const char *text;
        ColorRole color;
        ColorRole ground;
    };
    // The rows are found by the stand's number, so their order must stay that of SocialStand's
    // enumerators. A stand added there needs its row here at the same place, otherwise the chip
    // shows a neighbour's word or the index runs past the end.
    static const Look looks[] = {
        {"Në plan", ColorRole::ink2, ColorRole::sunken},
        {"Pa dalë", ColorRole::warn, ColorRole::warnSoft},
        {"Me dorë", ColorRole::info, ColorRole::infoSoft},
        {"Po del", ColorRole::accent, ColorRole::accentSoft},
        {"U postua", ColorRole::success, ColorRole::successSoft},
        {"Dështoi", ColorRole::danger, ColorRole::dangerSoft},
        {"Kapërcyer", ColorRole::ink3, ColorRole::sunken},
    };
    const Look &look = looks[int(stand)];
    // The words hold letters outside ASCII, such as the ë in "Në plan", so they are read as UTF-8.
    auto *chip = new shared::MChip(QString::fromUtf8(look.text), look.color, look.ground, parent);
    chip->setObjectName(QStringLiteral("socialStand"));
    return chip;
}

class SocialSection;

/** A post's row in the calendar: a tap opens its detail. */
class PostRow : public shared::MCard
{
public:
    // The callback is moved into the row and runs at most once for each release that counts as a
    // tap.
    PostRow(std::function<void()> tapped, QWidget *parent)
        : shared::MCard(parent), m_tapped(std::move(tapped))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Taking the press makes this row the one that gets the matching release. An ignored press
    // would pass to the parent, and the release would follow it there.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Only the left button counts, and the pointer must still be over the row, so dragging off
        // it cancels the tap. The call is queued on the row: it starts after this handler has
        // returned, and it is dropped if a rebuild deletes the row first.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            QMetaObject::invokeMethod(this, m_tapped, Qt::QueuedConnection);
    }

private:
    std::function<void()> m_tapped;
};

/** The edit dialog's body: date, time, channels and the two captions, checked on "Ruaj". */
class EditBody : public AdminDialogBody
{
public:
    // Takes the clock as a function instead of a moment, because the check must use the time at
    // which "Ruaj" is pressed, and the dialog may have stood open for a while. The day comes in as
    // a value and the time as text, since the time is typed freely.
    EditBody(const Json &post, QDate date, QString time, std::function<QDateTime()> now)
        : AdminDialogBody(640), m_date(date), m_now(std::move(now))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        // dayAndTime() reads m_date, which the initializer list has already set, and creates
        // m_dateButton, so it has to run before the connect at the end of the constructor.
        column->addLayout(dayAndTime(time));
        column->addLayout(channels(post));
        // Adds a label and a text field to the column and returns the field, so check() can read
        // it later.
        auto addCaption = [&](const char *name, const QString &label, const QString &value) {
            column->addWidget(new shared::MLabel(label, MText::label(), ColorRole::ink2, this));
            auto *edit = new QPlainTextEdit(value, this);
            edit->setObjectName(QLatin1String(name));
            // The height follows the font: between six and twelve lines plus 12 pixels. With a
            // line spacing of 20 that is from 132 to 252 pixels; a longer text scrolls inside the
            // field.
            const int lineHeight = edit->fontMetrics().lineSpacing();
            edit->setMinimumHeight(lineHeight * 6 + 12);
            edit->setMaximumHeight(lineHeight * 12 + 12);
            column->addWidget(edit);
            return edit;
        };
        m_ig = addCaption("socialCaptionIg", QStringLiteral("Teksti për Instagram"),
                          data::textOrEmpty(post, "caption_ig"));
        m_fb = addCaption("socialCaptionFb", QStringLiteral("Teksti për Facebook"),
                          data::textOrEmpty(post, "caption_fb"));
        // Stays hidden until check() finds something wrong, so it takes no room in an untouched
        // dialog.
        m_message = new shared::MLabel(MText::bodyS(), ColorRole::danger, this);
        m_message->setObjectName(QStringLiteral("socialEditMessage"));
        m_message->setWordWrap(true);
        m_message->hide();
        column->addWidget(m_message);

        column->addLayout(buttons());
        // The task that pickDate() returns is dropped here on purpose: a QCoro task starts at once
        // and runs on to its end without being held.
        connect(m_dateButton, &QAbstractButton::clicked, this, [this] { pickDate(); });
    }

private:
    /** The day, chosen from a calendar, and the time typed beside it. */
    QBoxLayout *dayAndTime(const QString &time)
    {
        auto *line = new QHBoxLayout;
        line->setSpacing(12);
        auto *dateColumn = new QVBoxLayout;
        dateColumn->addWidget(
            new shared::MLabel(QStringLiteral("Data"), MText::label(), ColorRole::ink2, this));
        // The button's text is the only place where the chosen day is seen, so pickDate() has to
        // change the text together with m_date.
        m_dateButton = new shared::MButton(socialDayName(m_date), shared::MButtonKind::secondary, this);
        m_dateButton->setObjectName(QStringLiteral("socialDate"));
        m_dateButton->setIcon(adminIcon(AdminIcon::calendar));
        m_dateButton->setButtonHeight(40);
        dateColumn->addWidget(m_dateButton, 0, Qt::AlignLeft);
        line->addLayout(dateColumn);
        auto *timeColumn = new QVBoxLayout;
        timeColumn->addWidget(
            new shared::MLabel(QStringLiteral("Ora"), MText::label(), ColorRole::ink2, this));
        // Any text can be typed here; nothing is checked until "Ruaj", when socialEditValues()
        // judges it along with the other fields.
        m_time = new QLineEdit(time, this);
        m_time->setObjectName(QStringLiteral("socialTime"));
        m_time->setPlaceholderText(QStringLiteral("07:30"));
        m_time->setFont(MText::num().font());
        m_time->setFixedWidth(120);
        m_time->setMinimumHeight(40);
        timeColumn->addWidget(m_time);
        line->addLayout(timeColumn);
        line->addStretch(1);
        return line;
    }

    /** A switch for each network the post goes to. */
    QBoxLayout *channels(const Json &post)
    {
        auto *channels = new QHBoxLayout;
        channels->setSpacing(10);
        // The name is the object name of the switch; the switch is returned because check() reads
        // its state through the member it is stored in.
        auto addSwitch = [&](const char *name, const QString &label, bool on) {
            auto *toggle = new shared::MSwitch(this);
            toggle->setObjectName(QLatin1String(name));
            toggle->setCheckable(true);
            toggle->setChecked(on);
            channels->addWidget(toggle);
            channels->addWidget(new shared::MLabel(label, MText::body(), ColorRole::ink, this));
            channels->addSpacing(16);
            return toggle;
        };
        m_toFb = addSwitch("socialToFb", QStringLiteral("Facebook"), engine::isTrue(post, "to_fb"));
        m_toIg = addSwitch("socialToIg", QStringLiteral("Instagram"), engine::isTrue(post, "to_ig"));
        channels->addStretch(1);
        return channels;
    }

    // "Anulo" closes the dialog without values, so edit() stops there; "Ruaj" goes through
    // check(), which alone decides whether the dialog closes.
    QBoxLayout *buttons()
    {
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto *cancel = new shared::MButton(QStringLiteral("Anulo"), shared::MButtonKind::secondary, this);
        cancel->setObjectName(QStringLiteral("socialEditCancel"));
        auto *save = new shared::MButton(QStringLiteral("Ruaj"), shared::MButtonKind::primary, this);
        save->setObjectName(QStringLiteral("socialEditSave"));
        for (shared::MButton *button : {cancel, save}) {
            button->setButtonHeight(36);
            buttons->addWidget(button);
        }
        connect(cancel, &QAbstractButton::clicked, this, [this] {
            // The dialog is looked up at the moment of the click, as the body has none yet while
            // its constructor runs.
            if (shared::MDialog *dialog = shared::MDialog::of(this))
                dialog->reject();
        });
        connect(save, &QAbstractButton::clicked, this, [this] { check(); });
        return buttons;
    }

    // Checks what was entered and closes the dialog only when it holds up. On a failure the dialog
    // stays open with all that was typed, and the reason is shown above the buttons.
    void check()
    {
        // The values are given by position, so their order must match the members of SocialEdit.
        // Note that the captions come Instagram first and the switches Facebook first; a swap
        // within either pair would compile and save the wrong network's value.
        SocialEdit edit{m_date,
                        m_time->text(),
                        m_ig->toPlainText(),
                        m_fb->toPlainText(),
                        m_toFb->isChecked(),
                        m_toIg->isChecked()};
        // The result is either the values to store or the text of what is wrong. The clock is read
        // anew at each press.
        std::variant<Json, QString> values = socialEditValues(edit, m_now());
        if (const QString *failure = std::get_if<QString>(&values)) {
            m_message->setText(*failure);
            m_message->show();
            return;
        }
        if (shared::MDialog *dialog = shared::MDialog::of(this))
            dialog->closeWith(std::get<Json>(values));
    }

    // Opens a calendar over the edit dialog and waits for a day. Only the body's own m_date
    // changes; nothing reaches the stored post before "Ruaj".
    QCoro::Task<> pickDate()
    {
        // The edit dialog can be closed while the calendar is open, so the body is watched and
        // tested after the wait.
        QPointer<EditBody> self(this);
        auto *calendar = new QCalendarWidget;
        calendar->setObjectName(QStringLiteral("socialDatePicker"));
        // The range is set before the selected date, because the calendar keeps a selection within
        // the range it has at that moment.
        calendar->setDateRange(QDate(2026, 1, 1), QDate(2100, 1, 1));
        // A post dated before the first day offered opens the picker on that day; its own date stays
        // until another is picked.
        calendar->setSelectedDate(m_date);
        // A single click on a day answers the dialog. The clicked signal is used because
        // selectionChanged would also fire when a day is merely selected by code or by the arrow
        // keys.
        connect(calendar, &QCalendarWidget::clicked, calendar,
                [calendar](QDate date) { shared::MDialog::of(calendar)->closeWith(date); });
        const std::optional<QDate> picked =
            co_await shared::showMDialog<QDate>(this, calendar, QStringLiteral("Data"));
        // Closing the calendar without a click gives no date, and the day chosen before stays.
        if (!self || !picked)
            co_return;
        m_date = *picked;
        m_dateButton->setText(socialDayName(m_date));
    }

    // The chosen day itself; the button shows only its name, from which it could not be read back.
    QDate m_date;
    // The clock handed down by the section, so the check here and the stands in the list follow
    // the same time.
    std::function<QDateTime()> m_now;
    shared::MButton *m_dateButton;
    QLineEdit *m_time;
    shared::MSwitch *m_toFb;
    shared::MSwitch *m_toIg;
    QPlainTextEdit *m_ig;
    QPlainTextEdit *m_fb;
    shared::MLabel *m_message;
};

// The section itself. Everything on screen is derived from m_account, m_posts, m_view,
// m_publishing and m_checking, so a change is made by altering one of these and calling render(),
// not by touching the widgets, which the next rebuild would throw away.
class SocialSection : public AdminSectionView
{
public:
    // render() only queues a build, while load() starts its calls at once; the first build
    // therefore shows a spinner unless the data is already there by the time it runs.
    SocialSection(std::unique_ptr<SocialBackend> backend, std::function<QDateTime()> now)
        : m_backend(std::move(backend)), m_now(std::move(now))
    {
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(0);
        // The timer is the section's child: it lives exactly as long as the section is shown.
        m_timer = new QTimer(this);
        m_timer->setObjectName(QStringLiteral("socialTimer"));
        m_timer->setInterval(kRefreshMs);
        // The tick asks the service only while some loaded post has the status "publishing";
        // otherwise it does nothing. With 20000 ms between ticks, a post that finishes at Meta
        // shows here up to about 20 seconds later, plus the time of the load.
        connect(m_timer, &QTimer::timeout, this, [this] {
            if (anyPublishing())
                load();
        });
        m_timer->start();
        render();
        load();
    }

private:
    // ---- data -------------------------------------------------------------------------------

    bool autoPublish() const { return m_account && engine::isTrue(*m_account, "auto_publish"); }
    // The stand is worked out at each call from the post, the automatic publishing setting and the
    // clock. It can therefore change with time alone, without any new data, and must not be stored
    // with the post.
    SocialStand stand(const Json &post) const { return socialStand(post, autoPublish(), m_now()); }

    // Looks at the status the service stored, not at m_publishing: a video can still be in work at
    // Meta long after the call that started it has returned.
    bool anyPublishing() const
    {
        if (!m_posts)
            return false;
        return std::any_of(m_posts->begin(), m_posts->end(), [](const Json &post) {
            return data::textOrEmpty(post, "status") == QLatin1String("publishing");
        });
    }

    /** The post with this id in the current list, or `fallback`. */
    Json current(const QString &id, const Json &fallback) const
    {
        // Returns a copy, since the list may be replaced while the caller still uses the post. The
        // fallback serves when nothing is loaded or the post has left the list, so an open detail
        // keeps showing the post it was opened with.
        if (m_posts)
            for (const Json &post : *m_posts)
                if (data::textOrEmpty(post, "id") == id)
                    return post;
        return fallback;
    }

    /** Puts the posts of a reply (as the service stored them) in place of those with their ids. */
    void takeStored(const Json &stored)
    {
        // Only replaces posts that are already listed; rows with unknown ids are not added and the
        // list is not sorted again, which is left to the reload that follows. Anything other than
        // a list is ignored.
        if (!m_posts || !stored.is_array())
            return;
        for (const Json &row : stored) {
            // A row that is no object or has no id is passed over. An empty id would otherwise
            // match each listed post that lacks one and overwrite it.
            const QString id = row.is_object() ? data::textOrEmpty(row, "id") : QString();
            if (id.isEmpty())
                continue;
            for (Json &post : *m_posts)
                if (data::textOrEmpty(post, "id") == id)
                    post = row;
        }
    }

    /** Loads account and posts together; a failure keeps what was loaded before. */
    QCoro::Task<> load()
    {
        // Guards against the section being deleted during the two waits; no member may be touched
        // after them before this pointer is tested.
        QPointer<SocialSection> self(this);
        // Both calls are started before either is waited for, so they run side by side and the
        // load takes about as long as the slower one.
        QCoro::Task<Json> accountCall = m_backend->account();
        QCoro::Task<Json> postsCall = m_backend->posts();
        // Left empty by a failed call, which tells a failure apart from an answer that is merely
        // empty.
        std::optional<Json> account;
        std::optional<Json> posts;
        QString failure;
        try {
            account = co_await std::move(accountCall);
        } catch (const std::exception &error) {
            failure = shared::errorText(l10n::currentS(), error);
        }
        try {
            posts = co_await std::move(postsCall);
        } catch (const std::exception &error) {
            // When both calls fail the account's error is kept, so the user reads one reason and
            // not two.
            if (failure.isEmpty())
                failure = shared::errorText(l10n::currentS(), error);
        }
        if (!self)
            co_return;
        // Both answers are needed before anything is replaced. The stands of the posts depend on
        // the account's setting, so new posts beside an old account, or the reverse, would mix two
        // readings.
        if (account && posts) {
            // An account that is no object becomes an empty one: automatic publishing then reads
            // as off and the connection as never checked.
            m_account = account->is_object() ? *account : Json::object();
            // The order matters beyond looks: build() starts a new heading whenever the day
            // differs from the row before, and setAuto() names the first waiting post in the list
            // as the first to go out.
            m_posts = socialSorted(adminList(*posts));
            m_error.clear();
        } else {
            // build() shows this text only while no posts have been loaded at all; after a failed
            // reload the earlier calendar stays on screen.
            m_error = failure;
        }
        render();
    }

    // ---- screen -----------------------------------------------------------------------------

    /** Builds the content anew once the event at hand is handled (a tap may come from a control
     *  that the new content replaces); the open detail follows. */
    void render()
    {
        // Several calls before the event loop runs again end in one build. For example,
        // takeStored() with render() and a quick load() may ask twice and be built once, from the
        // latest state.
        if (m_renderDue)
            return;
        m_renderDue = true;
        // Tied to the section, so a build that is still queued when the section is deleted never
        // runs.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the build, so that a render() asked for during it queues another
                // one instead of being swallowed.
                m_renderDue = false;
                build();
                if (m_detail)
                    m_detail();
            },
            Qt::QueuedConnection);
    }

    // Makes the whole content from the members, in one of three forms: the spinner or the error
    // while no posts are loaded, the connection and filters with a line of text when no post fits
    // the view, or the same two with the days and their rows. Call it through render() only.
    void build()
    {
        // Takes all widgets of the last build with it, as they are children of m_content; at the
        // first build the pointer is null and nothing happens. Deleting at once relies on render()
        // having queued this call, since the tapped control may be among them.
        delete m_content;
        m_content = new QWidget(this);
        auto *column = new QVBoxLayout(m_content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        m_column->addWidget(m_content);
        // No posts and no error means the first load is still under way; no posts but an error
        // means it failed.
        if (!m_posts) {
            if (m_error.isEmpty()) {
                auto *spinner = new shared::Spinner(24, 2.5, ColorRole::accent, m_content);
                spinner->setObjectName(QStringLiteral("socialProgress"));
                column->addWidget(spinner, 0, Qt::AlignHCenter);
            } else {
                auto *failure = new shared::MLabel(QStringLiteral("Kalendari nuk u ngarkua: %1").arg(m_error),
                                                   MText::body(), ColorRole::danger, m_content);
                failure->setObjectName(QStringLiteral("socialError"));
                failure->setWordWrap(true);
                column->addWidget(failure);
            }
            return;
        }
        // connection() reads m_account without a test. That holds because load() sets account and
        // posts together, and this point is reached only with posts.
        column->addWidget(connection());
        auto *filters = new AdminFilters(QString(), {}, m_content);
        filters->setObjectName(QStringLiteral("socialFilters"));
        QList<AdminOpt> options;
        // Read once and used for the counts, the filter and the word for today, so a post cannot
        // be counted in a view and then be missing from its rows because time moved on in between.
        const QDateTime now = m_now();
        // Runs parallel to m_posts: stands[i] belongs to post i. Each post's stand is worked out
        // once here, although every view below asks for it again.
        QList<SocialStand> stands;
        for (const Json &post : *m_posts)
            stands << stand(post);
        // Each view is counted over the full list, whichever view is open, so the choices can show
        // their numbers before they are picked.
        for (SocialView view : kSocialViews) {
            qint64 count = 0;
            for (int i = 0; i < m_posts->size(); ++i)
                count += socialShows((*m_posts)[i], stands[i], view, now) ? 1 : 0;
            options << AdminOpt{int(view), socialViewLabel(view), count};
        }
        // Picking a view only rebuilds from the posts already held and calls no service. The
        // rebuild deletes this very control, which is why it has to go through the queued
        // render().
        filters->setPicks(
            {AdminPick{QStringLiteral("Shfaq"), int(m_view), options, [this](const QVariant &value) {
                           m_view = SocialView(value.toInt());
                           render();
                       }}});
        column->addWidget(filters);

        // Holds positions and not posts, so the same number finds both the post and its stand.
        QList<int> shown;
        for (int i = 0; i < m_posts->size(); ++i)
            if (socialShows((*m_posts)[i], stands[i], m_view, now))
                shown << i;
        // An empty calendar and a view that merely has no posts get different words.
        if (shown.isEmpty()) {
            auto *empty =
                new shared::MLabel(m_posts->isEmpty() ? QStringLiteral("Kalendari është bosh.")
                                                      : QStringLiteral("Asnjë postim në këtë pamje."),
                                   MText::body(), ColorRole::ink3, m_content);
            empty->setObjectName(QStringLiteral("socialEmpty"));
            empty->setAlignment(Qt::AlignHCenter);
            column->addWidget(empty);
            return;
        }
        // Empty until the first row, so the first post gets a heading even when it has no due time
        // and its date is invalid. Posts due on the 3rd, the 3rd and the 4th give a heading, two
        // rows, a second heading and one row.
        std::optional<QDate> day;
        for (int index : shown) {
            const Json &post = (*m_posts)[index];
            // A post without a due time gets an invalid date here; such posts standing next to
            // each other share one heading.
            const QDate date = socialDue(post).value_or(QDateTime()).date();
            if (!day || *day != date) {
                day = date;
                column->addWidget(dayHeading(date, post, now));
            }
            column->addWidget(row(post, stands[index]));
        }
        // Takes up the free height below, so the rows stay together at the top.
        column->addStretch(1);
    }

    // The heading shows the day and the theme of the first post shown under it; the themes of the
    // later posts that day are not looked at. The object name carries the ISO date, as in
    // "socialDay_2026-03-05".
    QWidget *dayHeading(const QDate &date, const Json &first, const QDateTime &now)
    {
        auto *heading = new QWidget(m_content);
        heading->setObjectName(QStringLiteral("socialDay_") + date.toString(Qt::ISODate));
        auto *line = new QHBoxLayout(heading);
        line->setContentsMargins(0, 6, 0, 0);
        line->setSpacing(10);
        // Today is judged by the moment the build started, so after midnight the word "Sot" moves
        // on with the next rebuild.
        const QString name =
            date == now.date() ? QStringLiteral("Sot · ") + socialDayName(date) : socialDayName(date);
        auto *title = new shared::MLabel(name, MText::weight(MText::body(), 600), ColorRole::ink, heading);
        title->setObjectName(QStringLiteral("socialDayName"));
        line->addWidget(title);
        auto *theme =
            new AdminOneLine(data::textOrEmpty(first, "theme"), MText::bodyS(), ColorRole::ink3, heading);
        theme->setObjectName(QStringLiteral("socialDayTheme"));
        line->addWidget(theme, 1);
        return heading;
    }

    // One post as a card: picture, clock, title with a line of details, and at the right a chip or
    // a spinner. The stand is handed in from build() so that the row agrees with the view it was
    // filtered into.
    QWidget *row(const Json &post, SocialStand state)
    {
        const QString id = data::textOrEmpty(post, "id");
        // The post is copied into the callback, because load() replaces the list it comes from and
        // a reference would then point at nothing.
        auto *card = new PostRow([this, post] { openDetail(post); }, m_content);
        card->setObjectName(QStringLiteral("social-") + id);
        card->setRadius(12);
        auto *line = new QHBoxLayout(card);
        line->setContentsMargins(10, 8, 12, 8);
        line->setSpacing(12);
        const QString kind = data::textOrEmpty(post, "kind");
        const bool crop = kind == QLatin1String("reel") || kind == QLatin1String("story");
        QString picture = data::textOrEmpty(post, "thumb");
        // The small picture is preferred in the list and the cover only stands in for it; the
        // large view of a reel in mediaStrip() chooses the other way round.
        if (picture.isEmpty())
            picture = data::textOrEmpty(post, "cover");
        line->addWidget(new AdminPicture(picture, QSize(48, 60), crop, kindIcon(post), card));
        const std::optional<QDateTime> due = socialDue(post);
        // The dash keeps the column filled for a post without a due time, and the fixed width
        // lines up the titles of all rows.
        auto *clock = new shared::MLabel(due ? socialClock(*due) : QStringLiteral("–"), MText::num(),
                                         ColorRole::ink, card);
        clock->setFixedWidth(48);
        line->addWidget(clock);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(3);
        auto *title = new AdminOneLine(data::textOrEmpty(post, "title"), MText::weight(MText::body(), 500),
                                       ColorRole::ink, card);
        title->setObjectName(QStringLiteral("socialTitle"));
        lines->addWidget(title);
        auto *meta = new QHBoxLayout;
        meta->setSpacing(6);
        auto *icon = new QLabel(card);
        icon->setPixmap(kindIcon(post).pixmap(14, 14));
        meta->addWidget(icon);
        // The details are joined with dots: first the kind, then the pillar unless it is empty or
        // the post is a story, then LinkedIn if the post has a text for it. LinkedIn reads as
        // still to be done by hand until "li_done_at" is set.
        QStringList parts{socialKindName(post)};
        const QString pillar = data::textOrEmpty(post, "pillar");
        if (!pillar.isEmpty() && kind != QLatin1String("story"))
            parts << pillar;
        if (!adminField(post, "caption_li").is_null())
            parts << (adminField(post, "li_done_at").is_null() ? QStringLiteral("+ LinkedIn me dorë")
                                                               : QStringLiteral("LinkedIn u postua"));
        auto *metaText =
            new AdminOneLine(parts.join(QStringLiteral(" · ")), MText::bodyS(), ColorRole::ink3, card);
        metaText->setObjectName(QStringLiteral("socialMeta"));
        meta->addWidget(metaText, 1);
        lines->addLayout(meta);
        line->addLayout(lines, 1);
        // The spinner stands in for the chip while a publish call made from this section is
        // running. Once the call returns the chip is back, even if the post is still being
        // processed.
        if (m_publishing.contains(id)) {
            auto *spinner = new shared::Spinner(16, 2, ColorRole::accent, card);
            spinner->setObjectName(QStringLiteral("socialBusy"));
            line->addWidget(spinner);
        } else {
            line->addWidget(standChip(state, card));
        }
        // A skipped post is shown at half strength but can still be tapped, since its detail holds
        // the button that puts it back in the plan.
        if (state == SocialStand::skipped) {
            auto *faded = new QGraphicsOpacityEffect(card);
            faded->setOpacity(0.5);
            card->setGraphicsEffect(faded);
        }
        return card;
    }

    // The card is built anew with each render, so what must outlast it, such as a running check,
    // lives in the section. "checked_at" decides whether the card shows the facts of a check or
    // the request to make one.
    QWidget *connection()
    {
        const Json &account = *m_account;
        auto *card = new shared::MCard(m_content);
        card->setObjectName(QStringLiteral("socialConnection"));
        card->setRadius(12);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(10);
        addConnectionHead(card, column);
        const bool checked = !adminField(account, "checked_at").is_null();
        addConnectionFacts(card, column, account, checked);
        addConnectionProblems(card, column, account, checked);
        addAutomaticPublishing(card, column);
        return card;
    }

    /** The connection's title and the button that checks it with Meta. */
    void addConnectionHead(QWidget *card, QVBoxLayout *column)
    {
        auto *head = new QHBoxLayout;
        head->addWidget(
            new shared::MLabel(QStringLiteral("Lidhja me Meta"), MText::headingS(), ColorRole::ink, card), 1);
        auto *check =
            new shared::MButton(QStringLiteral("Kontrollo lidhjen"), shared::MButtonKind::secondary, card);
        check->setObjectName(QStringLiteral("socialCheck"));
        check->setIcon(publishIcon(PublishIcon::sync));
        check->setButtonHeight(36);
        // The button is shut while a check runs, so a second one cannot be started beside it. The
        // state comes from m_checking because this button is a fresh one after every rebuild.
        check->setBusy(m_checking);
        check->setEnabled(!m_checking);
        connect(check, &QAbstractButton::clicked, this, [this] { checkConnection(); });
        head->addWidget(check);
        column->addLayout(head);
        // A graph that answers slowly keeps the check up to a minute: the card says what it waits for.
        if (m_checking) {
            auto *waiting = new shared::MLabel(
                QStringLiteral("Po presim përgjigjen e Metës; kontrolli mund të zgjasë deri në një minutë."),
                MText::bodyS(), ColorRole::ink2, card);
            waiting->setObjectName(QStringLiteral("socialWaiting"));
            waiting->setWordWrap(true);
            column->addWidget(waiting);
        }
    }

    /** What the last check found (page, Instagram account, token), or that none was made. */
    void addConnectionFacts(QWidget *card, QVBoxLayout *column, const Json &account, bool checked)
    {
        if (checked) {
            auto *facts = new QHBoxLayout;
            facts->setSpacing(28);
            const QString page = data::textOrEmpty(account, "page_name");
            const QString user = data::textOrEmpty(account, "ig_username");
            const std::optional<QDateTime> expires = adminTime(adminField(account, "token_expires_at"));
            // A check that got through writes the page, the account and the expiry together; a token
            // without an expiry is one that a check read, not the absence of any.
            const bool tokenRead = expires || !page.isEmpty() || !user.isEmpty();
            // Three cases: with an expiry the text is "deri më" and the date; without one, but
            // with a page or an account name, it is "pa afat"; with none of the three it stays a
            // dash.
            QString token = QStringLiteral("–");
            if (expires)
                token = QStringLiteral("deri më ") + adminDate(expires);
            else if (tokenRead)
                token = QStringLiteral("pa afat");
            const QList<std::pair<QString, QString>> values{
                {QStringLiteral("Faqja në Facebook"), page.isEmpty() ? QStringLiteral("–") : page},
                {QStringLiteral("Instagram"),
                 user.isEmpty() ? QStringLiteral("–") : QStringLiteral("@") + user},
                {QStringLiteral("Tokeni"), token}};
            // Numbers the facts for their object names: socialFact_0 is the page, socialFact_1 the
            // Instagram account and socialFact_2 the token.
            int n = 0;
            for (const auto &[label, value] : values) {
                auto *fact = new QVBoxLayout;
                fact->setSpacing(2);
                fact->addWidget(new shared::MLabel(label, MText::bodyS(), ColorRole::ink3, card));
                auto *shown = new shared::MLabel(value, MText::body(), ColorRole::ink, card);
                shown->setObjectName(QStringLiteral("socialFact_%1").arg(n++));
                fact->addWidget(shown);
                facts->addLayout(fact);
            }
            facts->addStretch(1);
            column->addLayout(facts);
        } else {
            auto *never = new shared::MLabel(
                QStringLiteral("Lidhja nuk është kontrolluar ende. Shtypni “Kontrollo lidhjen”."),
                MText::body(), ColorRole::ink2, card);
            never->setObjectName(QStringLiteral("socialNeverChecked"));
            never->setWordWrap(true);
            column->addWidget(never);
        }
    }

    /** The last check's error, or the hint when nothing has been published yet. */
    void addConnectionProblems(QWidget *card, QVBoxLayout *column, const Json &account, bool checked)
    {
        // The error is shown whether or not "checked_at" is set, because it is stored separately
        // from it.
        const QString error = data::textOrEmpty(account, "error");
        if (!error.isEmpty()) {
            const QString said =
                texts::socialFailure(texts::connectionFailed(l10n::currentS()), errorWords(error));
            auto *failure = new shared::MLabel(said, MText::bodyS(), ColorRole::danger, card);
            failure->setObjectName(QStringLiteral("socialAccountError"));
            failure->setWordWrap(true);
            column->addWidget(failure);
        }
        // One post out on either network is enough to drop the hint. m_posts is read without a
        // test, as the card is only built once posts are loaded.
        const bool anyDone = std::any_of(m_posts->begin(), m_posts->end(), [](const Json &post) {
            return data::textOrEmpty(post, "fb_state") == QLatin1String("done") ||
                   data::textOrEmpty(post, "ig_state") == QLatin1String("done");
        });
        if (checked && error.isEmpty() && !anyDone) {
            auto *hint = new shared::MLabel(
                QStringLiteral("Aplikacioni “Mirovel Social” te Meta duhet të jetë në modalitetin Live. Në "
                               "Development postimet i shohin vetëm administratorët e aplikacionit."),
                MText::bodyS(), ColorRole::ink3, card);
            hint->setObjectName(QStringLiteral("socialLiveHint"));
            hint->setWordWrap(true);
            column->addWidget(hint);
        }
    }

    /** Automatic publishing, said in words, and its switch. */
    void addAutomaticPublishing(QWidget *card, QVBoxLayout *column)
    {
        auto *divider = new QFrame(card);
        divider->setFixedHeight(1);
        // The line is the widget's own background in the theme's line colour, one pixel high;
        // without automatic filling the palette colour would not be painted.
        divider->setAutoFillBackground(true);
        QPalette palette = divider->palette();
        palette.setColor(QPalette::Window, theme::Theme::colors().line);
        divider->setPalette(palette);
        column->addWidget(divider);
        auto *automatic = new QHBoxLayout;
        automatic->setSpacing(12);
        auto *words = new QVBoxLayout;
        words->setSpacing(2);
        words->addWidget(new shared::MLabel(QStringLiteral("Postimi automatik"),
                                            MText::weight(MText::body(), 600), ColorRole::ink, card));
        auto *describe = new shared::MLabel(
            autoPublish()
                ? QStringLiteral("Postimet dalin vetë në orën e tyre. Story-t me sondazh ose link dhe "
                                 "LinkedIn-i mbeten me dorë.")
                : QStringLiteral("I ndalur: asgjë nuk del pa e shtypur ju “Posto tani”."),
            MText::bodyS(), ColorRole::ink3, card);
        describe->setObjectName(QStringLiteral("socialAutoText"));
        describe->setWordWrap(true);
        words->addWidget(describe);
        automatic->addLayout(words, 1);
        auto *toggle = new shared::MSwitch(card);
        toggle->setObjectName(QStringLiteral("socialAuto"));
        toggle->setCheckable(true);
        // Set from the loaded account, not from the last click, so every rebuild brings the switch
        // back to what is stored.
        toggle->setChecked(autoPublish());
        // Listens to clicked, which only a user's action sends; toggled would also fire when a
        // build sets the switch by code.
        connect(toggle, &QAbstractButton::clicked, this, [this](bool on) { switchAuto(on); });
        automatic->addWidget(toggle, 0, Qt::AlignVCenter);
        column->addLayout(automatic);
    }

    // ---- detail -------------------------------------------------------------------------------

    void openDetail(const Json &post)
    {
        // The dialog's body stays the same while it is open; only the widget inside is exchanged.
        // The closure that does this runs once here and is then kept in m_detail, so each later
        // render() refreshes the open detail as well.
        auto *body = new AdminDialogBody(720);
        body->setObjectName(QStringLiteral("socialDetail"));
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        const QString id = data::textOrEmpty(post, "id");
        // The body belongs to the dialog and can be gone while m_detail still holds the closure;
        // the closure then does nothing.
        QPointer<AdminDialogBody> holder(body);
        // Shared because storing the closure in m_detail copies it, and every copy must know the
        // same current content. The inner pointer turns null by itself when that content is
        // deleted along with the dialog.
        auto inner = std::make_shared<QPointer<QWidget>>();
        auto fill = [this, holder, column, inner, id, post] {
            if (!holder)
                return;
            // Null at the first run, where the delete does nothing. Later the old content goes
            // before the new one is made, so the two never stand in the column together.
            delete inner->data();
            // The post is looked up by id at each run, so changes from a reload show; the one
            // given at opening is only the fallback.
            QWidget *content = detail(current(id, post), holder);
            *inner = content;
            column->addWidget(content);
        };
        fill();
        m_detail = fill;
        showDetail(QPointer<SocialSection>(this), body);
    }

    // Static, with the section passed as a watched pointer, because the section may be deleted
    // while the dialog is open. The dialog's answer is not used; the wait serves to clear m_detail
    // once it closes.
    static QCoro::Task<> showDetail(QPointer<SocialSection> self, QWidget *body)
    {
        co_await shared::showMDialog<bool>(self, body, QString());
        if (self)
            self->m_detail = {};
    }

    // Builds the detail from top to bottom: head, pictures, notice for posting by hand, note,
    // results of the networks, captions and buttons. The stand is worked out once, so the chip,
    // the notice and the buttons agree with each other.
    QWidget *detail(const Json &post, QWidget *parent)
    {
        auto *content = new QWidget(parent);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        const SocialStand state = stand(post);
        column->addLayout(detailHead(post, state, content));
        column->addWidget(mediaStrip(post, content));
        addByHandNotice(post, state, column, content);
        const QString note = data::textOrEmpty(post, "note");
        if (!note.isEmpty()) {
            auto *shown = new shared::MLabel(note, MText::body(), ColorRole::ink2, content);
            shown->setObjectName(QStringLiteral("socialNote"));
            shown->setWordWrap(true);
            column->addWidget(shown);
        }
        // A post marked "manual" gets no result lines. For the others the code picks both the
        // switch and the fields: "fb" is tested as "to_fb" and result() then reads "fb_state",
        // "fb_error" and "fb_url".
        if (!engine::isTrue(post, "manual"))
            for (const auto &[code, name] : {std::pair{"fb", "Facebook"}, std::pair{"ig", "Instagram"}})
                if (engine::isTrue(post, (QStringLiteral("to_") + QLatin1String(code)).toUtf8().constData()))
                    column->addLayout(result(post, QLatin1String(code), QLatin1String(name), content));
        addCaptions(post, column, content);
        column->addWidget(actions(post, state, content));
        return content;
    }

    /** When the post is due and of what kind, its title and where it stands. */
    QBoxLayout *detailHead(const Json &post, SocialStand state, QWidget *content)
    {
        // Without a due time both the day and the clock become dashes, so the line keeps its three
        // parts.
        const std::optional<QDateTime> due = socialDue(post);
        auto *head = new QHBoxLayout;
        auto *titles = new QVBoxLayout;
        titles->setSpacing(2);
        auto *when = new shared::MLabel(QStringList{due ? socialDayName(due->date()) : QStringLiteral("–"),
                                                    due ? socialClock(*due) : QStringLiteral("–"),
                                                    socialKindName(post)}
                                            .join(QStringLiteral(" · ")),
                                        MText::bodyS(), ColorRole::ink3, content);
        when->setObjectName(QStringLiteral("socialDetailWhen"));
        titles->addWidget(when);
        auto *title =
            new shared::MLabel(data::textOrEmpty(post, "title"), MText::headingM(), ColorRole::ink, content);
        title->setObjectName(QStringLiteral("socialDetailTitle"));
        title->setWordWrap(true);
        titles->addWidget(title);
        head->addLayout(titles, 1);
        head->addWidget(standChip(state, content), 0, Qt::AlignTop);
        return head;
    }

    /** Why a post with a poll or a link goes out by hand, with each photo's sticker. */
    void addByHandNotice(const Json &post, SocialStand state, QVBoxLayout *column, QWidget *content)
    {
        // The list runs parallel to the photos, with an empty entry for a photo that has no
        // sticker. The numbering therefore follows the place in the list: an empty first entry and
        // a filled second one give the single line "Foto 2".
        const QStringList stickers = socialStrings(adminField(post, "stickers"));
        const bool anySticker =
            std::any_of(stickers.begin(), stickers.end(), [](const QString &s) { return !s.isEmpty(); });
        // Either reason is enough: the notice appears for a post that stands as manual without any
        // sticker text, and for one with a sticker whatever its stand.
        if (state == SocialStand::manual || anySticker) {
            auto *notice = new shared::MCard(content);
            notice->setObjectName(QStringLiteral("socialByHand"));
            notice->setBackground(ColorRole::warnSoft);
            notice->setBorder(ColorRole::warnSoft);
            notice->setRadius(10);
            auto *lines = new QVBoxLayout(notice);
            lines->setContentsMargins(12, 10, 12, 10);
            lines->setSpacing(4);
            auto *why = new shared::MLabel(
                QStringLiteral(
                    "Postohet me dorë nga aplikacioni i Instagramit, sepse sondazhi dhe linku shtohen "
                    "vetëm aty. Fotot janë te dosja e ditës në paketën e planit."),
                MText::bodyS(), ColorRole::ink, notice);
            why->setWordWrap(true);
            lines->addWidget(why);
            for (int i = 0; i < stickers.size(); ++i)
                if (!stickers[i].isEmpty()) {
                    auto *sticker =
                        new shared::MLabel(QStringLiteral("Foto %1: %2").arg(i + 1).arg(stickers[i]),
                                           MText::bodyS(), ColorRole::ink, notice);
                    sticker->setWordWrap(true);
                    lines->addWidget(sticker);
                }
            column->addWidget(notice);
        }
    }

    /** Each network's caption, and LinkedIn's mark of having been posted by hand. */
    void addCaptions(const Json &post, QVBoxLayout *column, QWidget *content)
    {
        // The keys and names of the three captions, in the order in which they are shown.
        for (const auto &[key, name] :
             {std::pair{"caption_ig", "Instagram"}, std::pair{"caption_fb", "Facebook"},
              std::pair{"caption_li", "LinkedIn"}}) {
            const Json &value = adminField(post, key);
            // Instagram and Facebook are left out when their text is empty, LinkedIn only when its
            // field is null. A LinkedIn text that is present but empty still counts as a task, as
            // it does in the row's details, and so keeps its button.
            const bool linkedIn = QLatin1String(key) == QLatin1String("caption_li");
            if (linkedIn ? value.is_null() : adminText(value).isEmpty())
                continue;
            column->addWidget(caption(adminText(value), QLatin1String(name), content));
            if (!linkedIn)
                continue;
            if (adminField(post, "li_done_at").is_null()) {
                auto *done = new shared::MButton(QStringLiteral("E postova në LinkedIn"),
                                                 shared::MButtonKind::secondary, content);
                done->setObjectName(QStringLiteral("socialLinkedInDone"));
                done->setIcon(shared::kitIcon(shared::KitIcon::check));
                done->setButtonHeight(36);
                // Only the time of the mark is stored; the post's own status is left alone, since
                // LinkedIn is done by hand next to the other networks. The reload after saving
                // turns this button into the line that says it was posted.
                connect(done, &QAbstractButton::clicked, this, [this, post] {
                    Json values = Json::object();
                    values["li_done_at"] = socialUtc(m_now());
                    update(post, values, QStringLiteral("LinkedIn u shënua."));
                });
                column->addWidget(done, 0, Qt::AlignLeft);
            } else {
                auto *posted = new shared::MLabel(QStringLiteral("LinkedIn: u postua"), MText::body(),
                                                  ColorRole::success, content);
                posted->setObjectName(QStringLiteral("socialLinkedInPosted"));
                column->addWidget(posted);
            }
        }
    }

    // A reel is shown by one still picture with a button that opens the video; any other kind
    // shows all its media side by side. The strip scrolls sideways, with the vertical bar switched
    // off.
    QWidget *mediaStrip(const Json &post, QWidget *parent)
    {
        auto *scroll = new QScrollArea(parent);
        scroll->setObjectName(QStringLiteral("socialMedia"));
        scroll->setFrameShape(QFrame::NoFrame);
        // The pictures are fitted to 240, so the strip is 254 high and 14 remain below them.
        scroll->setFixedHeight(240 + 14);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        auto *strip = new QWidget(scroll);
        strip->setAutoFillBackground(false);
        auto *line = new QHBoxLayout(strip);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        const QStringList media = socialStrings(adminField(post, "media"));
        if (data::textOrEmpty(post, "kind") == QLatin1String("reel")) {
            QString cover = data::textOrEmpty(post, "cover");
            // The cover is preferred for the large view and the small picture only fills in when
            // there is none.
            if (cover.isEmpty())
                cover = data::textOrEmpty(post, "thumb");
            AdminPicture *picture = AdminPicture::fitting(cover, 240, strip);
            // Without a media address there is nothing to open, so the picture stands alone. The
            // button is a child of the picture and lies centred over it.
            if (!media.isEmpty()) {
                auto *play =
                    new shared::MButton(QStringLiteral("Hap videon"), shared::MButtonKind::primary, picture);
                play->setObjectName(QStringLiteral("socialPlay"));
                play->setIcon(publishIcon(PublishIcon::play));
                play->setButtonHeight(36);
                auto *over = new QVBoxLayout(picture);
                over->addWidget(play, 0, Qt::AlignCenter);
                // The address is copied into the handler, as the list it comes from ends with this
                // method. Only the first entry is opened.
                connect(play, &QAbstractButton::clicked, this,
                        [address = media.first()] { adminOpen(address); });
            }
            line->addWidget(picture);
        } else {
            for (const QString &address : media)
                line->addWidget(AdminPicture::fitting(address, 240, strip));
        }
        // Keeps a few pictures at the left instead of spreading them over the width.
        line->addStretch(1);
        scroll->setWidget(strip);
        strip->setAutoFillBackground(false); // the scroll area fills what it holds; the card shows through
        return scroll;
    }

    // The line of one network: its name, how far the post got there and, if there is an address, a
    // button that opens it. The code is the prefix of the fields read, so "ig" leads to
    // "ig_state", "ig_error" and "ig_url".
    QLayout *result(const Json &post, const QString &code, const QString &name, QWidget *parent)
    {
        // Holds references to the arguments and may only be used inside this method; the handler
        // of the button below copies the address instead.
        auto field = [&post, &code](const char *suffix) {
            return data::textOrEmpty(post, (code + QLatin1String(suffix)).toUtf8().constData());
        };
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        auto *channel = new shared::MLabel(name, MText::body(), ColorRole::ink3, parent);
        channel->setFixedWidth(92);
        line->addWidget(channel);
        const QString state = data::textOrEmpty(post, (code + QLatin1String("_state")).toUtf8().constData());
        // The starting text also covers a state that is missing or unknown, so such a post reads
        // as waiting.
        QString shown = QStringLiteral("Në pritje");
        if (state == QLatin1String("done"))
            shown = QStringLiteral("U postua");
        else if (state == QLatin1String("processing"))
            shown = QStringLiteral("Po përpunohet te Meta");
        else if (state == QLatin1String("failed"))
            shown = texts::socialFailure(QStringLiteral("Dështoi"), errorWords(field("_error")));
        auto *value =
            new shared::MLabel(shown, MText::body(),
                               state == QLatin1String("failed") ? ColorRole::danger : ColorRole::ink, parent);
        value->setObjectName(QStringLiteral("socialResult_") + code);
        value->setWordWrap(true);
        line->addWidget(value, 1);
        // The button depends on the address alone and not on the state shown beside it.
        const QString url = field("_url");
        if (!url.isEmpty()) {
            auto *open = new shared::MButton(QStringLiteral("Hape"), shared::MButtonKind::ghost, parent);
            open->setObjectName(QStringLiteral("socialOpen_") + code);
            open->setIcon(publishIcon(PublishIcon::openNew));
            open->setButtonHeight(30);
            connect(open, &QAbstractButton::clicked, this, [url] { adminOpen(url); });
            line->addWidget(open);
        }
        return line;
    }

    // A caption with its network's name and a button that copies it. The text can also be selected
    // with the mouse, for taking only part of it.
    QWidget *caption(const QString &caption, const QString &channel, QWidget *parent)
    {
        auto *block = new QWidget(parent);
        block->setObjectName(QStringLiteral("socialCaption_") + channel);
        auto *column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto *head = new QHBoxLayout;
        head->addWidget(new shared::MLabel(channel.toUpper(), MText::overline(), ColorRole::ink3, block), 1);
        auto *copy = new shared::MButton(QStringLiteral("Kopjo"), shared::MButtonKind::ghost, block);
        copy->setObjectName(QStringLiteral("socialCopy_") + channel);
        copy->setIcon(publishIcon(PublishIcon::copy));
        copy->setButtonHeight(28);
        // Text and name are copied into the handler, because the arguments are references that end
        // with the call while the button lives on.
        connect(copy, &QAbstractButton::clicked, this, [this, caption, channel] {
            QGuiApplication::clipboard()->setText(caption);
            shared::showMToast(this, channel + QStringLiteral(" u kopjua."));
        });
        head->addWidget(copy);
        column->addLayout(head);
        auto *box = new shared::MCard(block);
        box->setBackground(ColorRole::sunken);
        box->setBorder(ColorRole::sunken);
        box->setRadius(8);
        auto *inside = new QVBoxLayout(box);
        inside->setContentsMargins(12, 10, 12, 10);
        auto *shown = new shared::MLabel(caption, MText::body(), ColorRole::ink, box);
        shown->setWordWrap(true);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        inside->addWidget(shown);
        column->addWidget(box);
        return block;
    }

    // The stand decides the buttons. Manual gives mark as posted, edit, skip and close; planned,
    // late and failed give publish or retry, edit, skip and close; skipped, or published by hand,
    // gives back to plan and close; any other stand gives close alone.
    QWidget *actions(const Json &post, SocialStand state, QWidget *parent)
    {
        auto *row = new QWidget(parent);
        // Right-aligned: at most four buttons, which the dialog's width holds on one line.
        auto *flow = new QHBoxLayout(row);
        flow->setContentsMargins(0, 4, 0, 0);
        flow->setSpacing(8);
        flow->addStretch(1);
        const QString id = data::textOrEmpty(post, "id");
        const bool busy = m_publishing.contains(id);
        // Adds one button at the right end of the line, so the order of the calls is the order on
        // screen. The action is moved into the connection and ends with the button, when the
        // detail is next rebuilt.
        auto add = [&](const char *name, const QString &label, shared::MButtonKind kind, const QIcon &icon,
                       std::function<void()> run) {
            auto *button = new shared::MButton(label, kind, row);
            button->setObjectName(QLatin1String(name));
            if (!icon.isNull())
                button->setIcon(icon);
            button->setButtonHeight(36);
            connect(button, &QAbstractButton::clicked, this, std::move(run));
            flow->addWidget(button);
            return button;
        };
        // The stands in which the post has not gone out and may still be changed or skipped.
        const bool open = state == SocialStand::planned || state == SocialStand::late ||
                          state == SocialStand::manual || state == SocialStand::failed;
        if (state == SocialStand::manual)
            add("socialMarkPosted", QStringLiteral("E postova me dorë"), shared::MButtonKind::accent,
                shared::kitIcon(shared::KitIcon::check), [this, post] {
                    // Records what the user did outside: status and time are stored together, and
                    // no publish call is made.
                    Json values = Json::object();
                    values["status"] = "published";
                    values["published_at"] = socialUtc(m_now());
                    update(post, values, QStringLiteral("U shënua si i postuar."));
                });
        if (state == SocialStand::planned || state == SocialStand::late || state == SocialStand::failed) {
            const bool retry = state == SocialStand::failed;
            // One button with two faces. The label comes from the stand, while publish() decides
            // from the stored status whether it is a repetition.
            shared::MButton *button = add(
                retry ? "socialRetry" : "socialPublish",
                retry ? QStringLiteral("Provo prapë") : QStringLiteral("Posto tani"),
                shared::MButtonKind::accent,
                retry ? shared::kitIcon(shared::KitIcon::refresh) : shell::shellIcon(QStringLiteral("send")),
                [this, post] { publish(QPointer<SocialSection>(this), post); });
            // Shut while a call for this post runs, so it cannot be sent twice from here. When the
            // call ends, render() rebuilds the detail and the button opens again.
            button->setBusy(busy);
            button->setEnabled(!busy);
        }
        if (open) {
            add("socialEdit", QStringLiteral("Ndrysho"), shared::MButtonKind::secondary,
                shared::kitIcon(shared::KitIcon::pencil),
                [this, post] { edit(QPointer<SocialSection>(this), post); });
            add("socialSkip", QStringLiteral("Kapërce"), shared::MButtonKind::secondary, {}, [this, post] {
                Json values = Json::object();
                values["status"] = "skipped";
                update(post, values, QStringLiteral("U kapërcye."));
            });
        }
        // A published post can only go back to the plan when it is marked "manual".
        if (state == SocialStand::skipped ||
            (state == SocialStand::published && engine::isTrue(post, "manual")))
            add("socialReplan", QStringLiteral("Ktheje në plan"), shared::MButtonKind::secondary, {},
                [this, post] {
                    Json values = Json::object();
                    values["status"] = "planned";
                    // An explicit null clears the stored time along with the status; leaving the
                    // key out would send no change for it, and a planned post would carry the time
                    // of its earlier publication.
                    values["published_at"] = nullptr;
                    update(post, values, QStringLiteral("U kthye në plan."));
                });
        add("socialClose", QStringLiteral("Mbyll"), shared::MButtonKind::ghost, {}, [row] {
            if (shared::MDialog *dialog = shared::MDialog::of(row))
                dialog->reject();
        });
        return row;
    }

    // ---- actions ------------------------------------------------------------------------------

    void update(const Json &post, const Json &values, const QString &done)
    {
        // Starts the saving and returns at once; the outcome comes as a toast. Of the post only
        // the id is used, so an older copy of it does no harm here.
        save(QPointer<SocialSection>(this), data::textOrEmpty(post, "id"), values, done);
    }

    // The arguments are taken by value because the coroutine outlives its caller, whose references
    // would be gone after the first wait. The section must exist at the start, as it is read
    // before any test.
    static QCoro::Task<> save(QPointer<SocialSection> self, QString id, Json values, QString done)
    {
        SocialBackend *backend = self->m_backend.get();
        try {
            co_await backend->updatePost(id, values);
            if (!self)
                co_return;
            // Reloaded before the toast, so the screen already shows the new values when the user
            // is told. load() keeps its own failures to itself, so the toast still says that the
            // change was stored, which it was.
            co_await self->load();
            if (self)
                shared::showMToast(self, done);
        } catch (const std::exception &error) {
            if (self)
                shared::showMToast(self, failureText(QStringLiteral("Nuk u ruajt"), error), true);
        }
    }

    // Asks, sends and reports. The post is marked as running only after the user agrees, the
    // stored answer is shown before the reload, and the toast comes last, when the screen already
    // matches it.
    static QCoro::Task<> publish(QPointer<SocialSection> self, Json post)
    {
        // Set only for a post whose stored status is "failed"; it chooses the words of the
        // question and is sent along to the service.
        const bool force = data::textOrEmpty(post, "status") == QLatin1String("failed");
        const QString title = data::textOrEmpty(post, "title");
        const QString question =
            force ? QStringLiteral("Ta provojmë prapë?") : QStringLiteral("Ta postojmë tani?");
        const QString explain =
            (force ? QStringLiteral(
                         "Përsëritet vetëm kanali që dështoi. Kontrolloni më parë profilin, që postimi "
                         "të mos dalë dy herë.")
                   : QStringLiteral("Del menjëherë në ") + socialChannels(post) +
                         QStringLiteral(", pa pritur orën e planit.")) +
            QStringLiteral("\n\n") + title;
        const QString action = force ? QStringLiteral("Provo prapë") : QStringLiteral("Posto tani");
        const bool confirmed = co_await adminConfirm(self, question, explain, action);
        if (!self || !confirmed)
            co_return;
        const QString id = data::textOrEmpty(post, "id");
        // Marks the post as running: the row turns to a spinner and the detail's button is shut at
        // the next build. Every way on from here that still has the section must take the id out
        // again.
        self->m_publishing.insert(id);
        self->render();
        SocialBackend *backend = self->m_backend.get();
        Json body = Json::object();
        body["action"] = "publish";
        body["id"] = id.toStdString();
        body["force"] = force;
        // The failure is kept for later because C++ allows no co_await inside a catch block, and
        // the cleaning up and reloading below have to happen after a failure too.
        std::optional<QString> failure;
        Json reply;
        try {
            reply = co_await backend->call(body);
        } catch (const std::exception &error) {
            failure = failureText(QStringLiteral("Nuk u postua"), error);
        }
        if (!self)
            co_return;
        // The reply holds the post as the service stored it: the row and the open detail show it at
        // once, before the reload reads the rest again.
        self->takeStored(adminField(reply, "posts"));
        // Taken out on success and failure alike and before the reload, so the row shows its new
        // stand without waiting for the second answer.
        self->m_publishing.remove(id);
        self->render();
        co_await self->load();
        if (!self)
            co_return;
        // Told only now, after the reload: the service may have changed the post even though its
        // answer did not arrive, and the list then shows how it really stands.
        if (failure) {
            shared::showMToast(self, *failure, true);
            co_return;
        }
        const Json &posts = adminField(reply, "posts");
        // An answer came but the service refused; its own reason is put into words.
        if (!engine::isTrue(reply, "ok")) {
            shared::showMToast(self, refusalText(reply, QStringLiteral("Nuk u postua")), true);
        } else if (posts.is_array() && !posts.empty()) {
            // One id was sent, so the first post of the answer is the one meant.
            const Json &stored = posts[0];
            if (!stored.is_object()) {
                shared::showMToast(
                    self,
                    texts::socialFailure(QStringLiteral("Nuk u postua"), l10n::currentS().somethingWrong()),
                    true);
                co_return;
            }
            const QString status = data::textOrEmpty(stored, "status");
            if (status == QLatin1String("published")) {
                // Three outcomes by the stored status: out, still being processed, or anything
                // else, which counts as not posted. For a post in processing the timer goes on
                // asking until the status changes.
                shared::showMToast(self, QStringLiteral("U postua."));
            } else if (status == QLatin1String("publishing")) {
                shared::showMToast(self, QStringLiteral("Video po përpunohet te Meta. Del për pak minuta."));
            } else {
                // Collects the reasons of the networks that named one, each with its name in front
                // and joined by a dot. If only Instagram failed, the text holds the Instagram part
                // alone.
                QStringList errors;
                for (const auto &[key, name] :
                     {std::pair{"fb_error", "Facebook: "}, std::pair{"ig_error", "Instagram: "}})
                    if (const QString words = errorWords(data::textOrEmpty(stored, key)); !words.isEmpty())
                        errors << QLatin1String(name) + words;
                shared::showMToast(
                    self,
                    texts::socialFailure(QStringLiteral("Nuk u postua"), errors.join(QStringLiteral(" · "))),
                    true);
            }
        } else {
            // The service agreed but returned no post, which is told to the user as the post being
            // in work already.
            shared::showMToast(self, QStringLiteral("Ky postim është duke u punuar. Provoni pas pak."));
        }
    }

    // Opens the editor with the post's day and time, or with the present moment when it has no due
    // time. Day and clock are taken from the same value, so they cannot fall on two sides of
    // midnight.
    static QCoro::Task<> edit(QPointer<SocialSection> self, Json post)
    {
        const std::optional<QDateTime> due = socialDue(post);
        const QDateTime shown = due.value_or(self->m_now());
        auto *body = new EditBody(post, shown.date(), socialClock(shown), self->m_now);
        body->setObjectName(QStringLiteral("socialEditor"));
        const std::optional<Json> values =
            co_await shared::showMDialog<Json>(self, body, QStringLiteral("Ndrysho postimin"));
        // No values means the editor was closed without saving, and nothing is sent.
        if (!self || !values)
            co_return;
        self->update(post, *values, QStringLiteral("U ruajt."));
    }

    // Has the service test the connection and then reads the account again, since the facts on the
    // card come from the stored account and not from this answer.
    static QCoro::Task<> check(QPointer<SocialSection> self)
    {
        // Set before the first render(), so the next build shuts the button and shows the line
        // about waiting.
        self->m_checking = true;
        self->render();
        SocialBackend *backend = self->m_backend.get();
        Json body = Json::object();
        body["action"] = "status";
        std::optional<QString> failure;
        Json reply;
        try {
            reply = co_await backend->call(body);
        } catch (const std::exception &error) {
            failure = failureText(QStringLiteral("Nuk u kontrollua"), error);
        }
        if (!self)
            co_return;
        // The card shows what the check stored, also when its answer did not come through: the
        // service may have written the account all the same.
        co_await self->load();
        if (!self)
            co_return;
        // A call that did not get through, a connection that works and a refusal with its reason
        // are told apart here.
        if (failure)
            shared::showMToast(self, *failure, true);
        else if (engine::isTrue(reply, "ok"))
            shared::showMToast(self, QStringLiteral("Lidhja me Meta punon."));
        else
            shared::showMToast(self, refusalText(reply, QStringLiteral("Nuk u kontrollua")), true);
        // Cleared only after the reload, so the button opens again together with the new facts.
        // The early returns above skip it because the section, and the flag with it, is gone
        // there.
        self->m_checking = false;
        self->render();
    }

    void checkConnection() { check(QPointer<SocialSection>(this)); }

    // The click has already turned the switch over by itself, so without the rebuild it would show
    // a value that the user may still decline or that may fail to be stored.
    void switchAuto(bool on)
    {
        // The switch keeps showing the stored value until the new one is stored.
        render();
        setAuto(QPointer<SocialSection>(this), on);
    }

    // Turning on asks first and says what will go out; turning off is sent at once, without a
    // question.
    static QCoro::Task<> setAuto(QPointer<SocialSection> self, bool on)
    {
        if (on) {
            QList<Json> pending;
            const QDateTime now = self->m_now();
            // With nothing loaded the loop runs over an empty list, and the question says that no
            // posts are waiting.
            for (const Json &post : self->m_posts.value_or(QList<Json>())) {
                const std::optional<QDateTime> due = socialDue(post);
                // Counts only planned posts due strictly after now. With a time of 10:00, a post
                // due at 10:30 is counted and one due at 10:00 is not.
                if (self->stand(post) == SocialStand::planned && due && *due > now)
                    pending << post;
            }
            QString body = QStringLiteral("Nuk ka postime në pritje.");
            if (!pending.isEmpty()) {
                // Read without a test, as only posts with a due time were put on the list.
                const QDateTime first = *socialDue(pending.first());
                // The three values go into one arg() call, which fills all places in a single
                // pass; with separate calls a title that contains "%1" would itself be filled in.
                // The count stands outside that text and is added in front.
                body = adminCount(pending.size(), l10n::nouns::postsGoOut) +
                       QStringLiteral("\n\nI pari: %1 në %2\n%3\n\n"
                                      "Story-t me sondazh ose link dhe LinkedIn-i mbeten me dorë.")
                           .arg(socialDayName(first.date()), socialClock(first),
                                data::textOrEmpty(pending.first(), "title"));
            }
            const bool confirmed = co_await adminConfirm(
                self, QStringLiteral("Ta ndezim postimin automatik?"), body, QStringLiteral("Ndize"));
            if (!self || !confirmed)
                co_return;
        }
        SocialBackend *backend = self->m_backend.get();
        try {
            co_await backend->setAuto(on);
            if (!self)
                co_return;
            // The account is not changed by hand here; the switch and its words follow from the
            // value read back.
            co_await self->load();
            if (self)
                shared::showMToast(self, on ? QStringLiteral("Postimi automatik u ndez.")
                                            : QStringLiteral("Postimi automatik u ndal."));
        } catch (const std::exception &error) {
            if (self)
                shared::showMToast(self, failureText(QStringLiteral("Nuk u ruajt"), error), true);
        }
    }

    // Owned by the section and gone with it, which is why the coroutines use it only while the
    // section exists.
    std::unique_ptr<SocialBackend> m_backend;
    std::function<QDateTime()> m_now;
    // Empty until a load has succeeded, and from then on always an object. It is set together with
    // m_posts, so having one means having the other.
    std::optional<Json> m_account;
    // No value means not loaded yet, which is different from a loaded calendar without posts.
    std::optional<QList<Json>> m_posts;
    QString m_error;
    // The view chosen in the filters; kept here so that it survives the rebuilds.
    SocialView m_view = SocialView::upcoming;
    // The ids with a publish call running from this section. It is separate from the stored
    // status, which a reload would overwrite.
    QSet<QString> m_publishing;
    bool m_checking = false;
    QTimer *m_timer;
    QVBoxLayout *m_column;
    // The widget that build() deletes and makes again; whatever is meant to last across rebuilds
    // must not be its child.
    QWidget *m_content = nullptr;
    // True from the moment a build is queued until it starts.
    bool m_renderDue = false;
    /** Builds the open detail anew from the current list; empty while none is open. */
    std::function<void()> m_detail;
};

} // namespace

// The section is made without a parent, so the caller has to place it in a widget or delete it. It
// takes over the backend and starts loading at once.
AdminSectionView *socialSection(std::unique_ptr<SocialBackend> backend, std::function<QDateTime()> now)
{
    return new SocialSection(std::move(backend), std::move(now));
}

} // namespace mirovel::features::back_office
