/*
 * Shows the signed-in account and turns clicks into a saved name, a PIN dialog or signals. The
 * constructor builds the sections, connects them, fills the texts and starts reading the account
 * from the service; until that read ends, the name field holds the session's cached name. Wording
 * that depends on language, company or PIN goes through setTexts, which runs again when the
 * language or the PIN changes. Closing, the theme, sign-out and account deletion are signalled and
 * left to the receiver. The session and the PIN lock are kept by reference and must outlive the
 * page.
 */
#include "features/profile/profile_page.h"

#include "app/pin_lock.h"
#include "app/session.h"
#include "data/row_reading.h"
#include "engine/text_rules.h"
#include "features/profile/profile_texts.h"
#include "features/shell/pin_settings_dialog.h"
#include "features/shell/shell_icons.h"
#include "features/shell/shell_texts.h"
#include "l10n/strings_scope.h"
#include "shared/initials.h"
#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_label.h"
#include "shared/m_switch.h"
#include "shared/overline.h"
#include "shared/page.h"
#include "shared/run_action.h"
#include "shared/scroll_column.h"
#include "shared/text_entry.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace mirovel::features::profile {

using theme::ColorRole;
using theme::MText;

/** The round avatar of the account: initials in the accent ink on the soft accent, radius 24. */
class Avatar : public QWidget
{
public:
    explicit Avatar(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(48, 48);
        // paintEvent reads the colours afresh, so a repaint is all a theme change needs.
        connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    }
    void setText(const QString &text)
    {
        m_text = text;
        update();
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const theme::MColors &c = theme::Theme::colors();
        p.setPen(Qt::NoPen);
        p.setBrush(c.accentSoft);
        p.drawEllipse(rect());
        shared::drawStyledText(p, rect(), Qt::AlignCenter, m_text, MText::headingS(), c.accentInk);
    }

private:
    QString m_text;
};

namespace {

/** A bordered section: the caption in the overline style above its content. */
shared::MCard *section(shared::Overline **caption, QWidget *parent)
{
    // The caption stays empty until setTexts fills it and goes back through `caption`, so that the
    // page can reword it later. Callers add their rows through card->layout(), below the caption.
    auto *card = new shared::MCard(parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(14);
    *caption = new shared::Overline(QString(), card);
    column->addWidget(*caption);
    return card;
}

} // namespace

// The user id and e-mail are copied here and not read again. The calls from addAccountSection to
// addEndRow come before the connects because they create the widgets being connected, and setTexts
// follows because it writes to labels from all of them.
ProfilePage::ProfilePage(app::AppSession &session, app::PinLock &pinLock, bool dark, QWidget *parent)
    : QWidget(parent), m_session(session), m_pinLock(pinLock), m_userId(session.userId()),
      m_email(session.email())
{
    setObjectName(QStringLiteral("profilePage"));
    m_header = new shared::PageHeader(QString(), this);
    auto *back = new shared::MButton(QString(), shared::MButtonKind::ghost);
    back->setObjectName(QStringLiteral("profileBack"));
    back->setIcon(shared::kitIcon(shared::KitIcon::back));
    m_header->setLeading(back);

    auto *scroll = new shared::ScrollColumn(this);
    scroll->setMaxColumnWidth(720);
    QVBoxLayout *column = scroll->column();
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(16);

    addAccountSection(scroll->content(), column);
    addSecuritySection(scroll->content(), column);
    addAppearanceSection(scroll->content(), column, dark);
    addEndRow(scroll->content(), column);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(scroll, 1);

    connect(back, &QAbstractButton::clicked, this, &ProfilePage::closeRequested);
    // textChanged also fires for setText, so the avatar follows the name that readName puts in as
    // well as typing. The first name was set before this connection, hence the explicit setText on
    // the avatar below.
    connect(m_name, &QLineEdit::textChanged, this, [this] { m_avatar->setText(initials()); });
    connect(m_save, &QAbstractButton::clicked, this, &ProfilePage::saveName);
    connect(m_pinButton, &QAbstractButton::clicked, this, [this] { changePin(); });
    // Connected after setChecked(dark), so showing the current theme does not emit darkRequested.
    connect(m_dark, &QAbstractButton::toggled, this, &ProfilePage::darkRequested);
    connect(m_signOut, &QAbstractButton::clicked, this, [this] {
        // The next user of this device is asked for the PIN again.
        m_pinLock.reset();
        emit signOutRequested();
    });
    connect(m_delete, &QAbstractButton::clicked, this, &ProfilePage::deleteRequested);
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, &ProfilePage::setTexts);

    // Before setTexts, which picks the PIN texts by this flag. Without a user id the lock is not
    // asked and the page shows the PIN as off.
    m_hasPin = !m_userId.isEmpty() && m_pinLock.has(m_userId);
    m_avatar->setText(initials());
    // A plain child widget paints no background, and the shell beneath would show through.
    setAutoFillBackground(true);
    setTexts();
    // Not awaited: it runs to its first wait and the constructor returns; the rest follows from
    // the event loop.
    readName();
}

void ProfilePage::addAccountSection(QWidget *content, QVBoxLayout *column)
{
    // Account.
    shared::MCard *account = section(&m_accountCaption, content);
    auto *who = new QHBoxLayout;
    who->setSpacing(14);
    m_avatar = new Avatar(account);
    m_avatar->setObjectName(QStringLiteral("profileAvatar"));
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    m_emailLabel = new shared::MLabel(m_email, MText::label(), ColorRole::ink, account);
    m_emailLabel->setObjectName(QStringLiteral("profileEmail"));
    m_companyLabel = new shared::MLabel(MText::bodyS(), ColorRole::ink3, account);
    m_companyLabel->setObjectName(QStringLiteral("profileCompany"));
    m_emailLabel->setElided(true);
    m_companyLabel->setElided(true);
    lines->addWidget(m_emailLabel);
    lines->addWidget(m_companyLabel);
    who->addWidget(m_avatar);
    who->addLayout(lines, 1);
    // layout() returns a plain QLayout, which offers addItem but no addLayout. addItem does not
    // hand the row's widgets to the card, so each of them is constructed with the card as its
    // parent.
    account->layout()->addItem(who);
    m_nameLabel = new shared::MLabel(MText::label(), ColorRole::ink2, account);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(10);
    m_name = new QLineEdit(account);
    m_name->setObjectName(QStringLiteral("nameInput"));
    shared::limitText(m_name, engine::textBounds::name);
    const Json metadata = m_session.user().value("user_metadata", Json::object());
    // setText leaves isModified() false, which readName relies on to tell this cached name from
    // typed text.
    m_name->setText(data::textOrEmpty(metadata, "full_name"));
    m_save = new shared::MButton(QString(), shared::MButtonKind::secondary, account);
    m_save->setObjectName(QStringLiteral("nameSave"));
    nameRow->addWidget(m_name, 1);
    nameRow->addWidget(m_save);
    auto *nameField = new QVBoxLayout;
    nameField->setSpacing(4);
    nameField->addLayout(nameRow);
    nameField->addWidget(shared::limitNote(m_name, account));
    account->layout()->addWidget(m_nameLabel);
    account->layout()->addItem(nameField);
    column->addWidget(account);
}

void ProfilePage::addSecuritySection(QWidget *content, QVBoxLayout *column)
{
    // Security.
    shared::MCard *security = section(&m_securityCaption, content);
    auto *pinRow = new QHBoxLayout;
    pinRow->setSpacing(12);
    auto *lock = new QLabel(security);
    lock->setPixmap(shared::tintedIcon(shell::shellIcon(QStringLiteral("lock")), 20,
                                       theme::Theme::colors().ink2, devicePixelRatioF()));
    auto *pinLines = new QVBoxLayout;
    pinLines->setSpacing(2);
    m_pinLine = new shared::MLabel(MText::label(), ColorRole::ink, security);
    m_pinState = new shared::MLabel(MText::bodyS(), ColorRole::ink3, security);
    m_pinState->setObjectName(QStringLiteral("pinState"));
    pinLines->addWidget(m_pinLine);
    pinLines->addWidget(m_pinState);
    m_pinButton = new shared::MButton(QString(), shared::MButtonKind::secondary, security);
    m_pinButton->setObjectName(QStringLiteral("pinButton"));
    pinRow->addWidget(lock);
    pinRow->addLayout(pinLines, 1);
    pinRow->addWidget(m_pinButton);
    security->layout()->addItem(pinRow);
    column->addWidget(security);
}

void ProfilePage::addAppearanceSection(QWidget *content, QVBoxLayout *column, bool dark)
{
    // Appearance.
    shared::MCard *appearance = section(&m_appearanceCaption, content);
    auto *darkRow = new QHBoxLayout;
    m_darkLabel = new shared::MLabel(MText::label(), ColorRole::ink, appearance);
    m_dark = new shared::MSwitch(appearance);
    m_dark->setObjectName(QStringLiteral("darkSwitch"));
    m_dark->setOnRole(ColorRole::accent, ColorRole::onAccent);
    m_dark->setChecked(dark);
    darkRow->addWidget(m_darkLabel, 1);
    darkRow->addWidget(m_dark);
    appearance->layout()->addItem(darkRow);
    column->addWidget(appearance);
}

void ProfilePage::addEndRow(QWidget *content, QVBoxLayout *column)
{
    auto *endRow = new QHBoxLayout;
    m_signOut = new shared::MButton(QString(), shared::MButtonKind::secondary, content);
    m_signOut->setObjectName(QStringLiteral("signOutButton"));
    m_signOut->setIcon(shell::shellIcon(QStringLiteral("signOut")));
    m_delete = new shared::MButton(QString(), shared::MButtonKind::ghost, content);
    m_delete->setObjectName(QStringLiteral("deleteAccountButton"));
    endRow->addWidget(m_signOut);
    endRow->addStretch(1);
    endRow->addWidget(m_delete);
    column->addLayout(endRow);
    // Takes the spare height, so the sections stay at the top of a tall window.
    column->addStretch(1);
}

QString ProfilePage::initials() const
{
    const QString name = m_name->text().trimmed();
    // A name of blanks trims to nothing, and one that yields no initials is passed over too; both
    // fall back to the e-mail. "?" covers an account whose e-mail gives none either.
    const QString fromName = name.isEmpty() ? QString() : shared::initials(name);
    if (!fromName.isEmpty())
        return fromName;
    const QString fromEmail = shared::initials(m_email);
    return fromEmail.isEmpty() ? QStringLiteral("?") : fromEmail;
}

// Reads the company and m_hasPin anew besides the strings, so calling it again is also how a
// changed PIN state reaches the page. It writes to widgets of each section, so these must exist.
void ProfilePage::setTexts()
{
    const l10n::S &s = l10n::currentS();
    m_header->setTitle(shell::texts::profile(s));
    m_accountCaption->setText(texts::account(s));
    m_securityCaption->setText(texts::security(s));
    m_appearanceCaption->setText(texts::appearance(s));
    const std::optional<app::Company> &company = m_session.company();
    m_companyLabel->setVisible(company.has_value());
    if (company) {
        // A role without a wording is empty and the separator goes with it: "Company · Owner", or
        // just "Company".
        const QString role = texts::role(s, company->role);
        m_companyLabel->setText(role.isEmpty() ? company->name
                                               : company->name + QStringLiteral(" · ") + role);
    }
    m_nameLabel->setText(s.fullName());
    m_save->setText(s.save());
    m_pinLine->setText(shell::texts::pinEntry(s));
    m_pinState->setText(m_hasPin ? texts::pinOn(s) : texts::pinOff(s));
    m_pinButton->setText(m_hasPin ? texts::pinChange(s) : texts::pinSet(s));
    m_darkLabel->setText(texts::darkTheme(s));
    m_signOut->setText(s.signOut());
    m_delete->setText(shell::texts::deleteAccount(s));
}

void ProfilePage::saveName()
{
    const QString name = m_name->text().trimmed();
    // The work captures the session and a copy of the name but not the page, so its body reads no
    // page member after a wait, and typing after the click does not change what is saved.
    app::AppSession &session = m_session;
    shared::runAction(this,
                      [&session, name](shared::ActionScope &scope) -> QCoro::Task<> {
                          // "Saved" only once the profile row holds the name too.
                          co_await scope.wait(session.saveFullName(name));
                      },
                      {.button = m_save, .success = l10n::currentS().saved()});
}

QCoro::Task<> ProfilePage::readName()
{
    const QPointer<ProfilePage> self(this);
    const std::optional<Json> user = co_await shared::orNothing(m_session.readUser());
    if (!self)
        co_return;
    // Set on failure too. No wait lies between this and the setText below, so code that finds the
    // flag true from the event loop also finds the final name in the field.
    m_accountRead = true;
    // What the user typed meanwhile stays.
    if (!user || !user->is_object() || m_name->isModified())
        co_return;
    // An account without a full_name clears the field, even when a cached name stood there. The
    // modified flag stays false, and textChanged redraws the avatar.
    m_name->setText(data::textOrEmpty(user->value("user_metadata", Json::object()), "full_name"));
}

QCoro::Task<> ProfilePage::changePin()
{
    if (m_userId.isEmpty())
        co_return;
    const QPointer<ProfilePage> self(this);
    co_await shell::showPinSettings(this, m_pinLock, m_userId);
    if (!self)
        co_return;
    // Asks the lock itself, so it does not matter whether the dialog set, changed or removed the
    // PIN or was cancelled.
    m_hasPin = m_pinLock.has(m_userId);
    setTexts();
}

} // namespace mirovel::features::profile
