/*
 * Shows the company form inside an AuthFrame and has the session create the company from what was
 * typed. A submit goes straight to create, or first through a question in askThenCreate when the
 * user has lost access to another company. Both paths share m_busy, which makes submit ignore a
 * second press while one is under way. setTexts writes all the words, on construction, on a
 * language change and when the lost company changes, so the widgets start out empty.
 */
#include "features/auth/company_setup_page.h"

#include "app/session.h"
#include "features/auth/auth_frame.h"
#include "features/auth/auth_texts.h"
#include "l10n/strings_scope.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/run_action.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <utility>

namespace mirovel::features::auth {

namespace {

/** The most a company's name takes of the notice's line, in px: the form is at most 380 wide. */
constexpr int kNameWidth = 220;

} // namespace

using shared::MButton;
using shared::MLabel;
using theme::ColorRole;
using theme::MText;

CompanySetupPage::CompanySetupPage(app::AppSession &session, QString lostCompany, QWidget *parent)
    : QWidget(parent), m_session(session), m_lostCompany(std::move(lostCompany))
{
    setObjectName(QStringLiteral("companySetupPage"));
    // No callback is passed, so the welcome pane has no button to the configurator here.
    auto *frame = new AuthFrame(this);
    QWidget *form = frame->form();
    QVBoxLayout *column = frame->column();
    // Kept because addAccessNotice may insert a row long after construction.
    m_column = column;

    m_title = new MLabel(MText::headingL(), ColorRole::ink, form);
    m_title->setObjectName(QStringLiteral("setupTitle"));
    m_title->setWordWrap(true);
    m_body = new MLabel(MText::body(), ColorRole::ink2, form);
    m_body->setObjectName(QStringLiteral("setupBody"));
    m_body->setWordWrap(true);
    const LabelledInput name = labelledInput(QStringLiteral("companyNameInput"), form);
    m_nameLabel = name.label;
    m_name = name.input;
    const LabelledInput city = labelledInput(QStringLiteral("cityInput"), form);
    m_cityLabel = city.label;
    m_city = city.input;
    const LabelledInput phone = labelledInput(QStringLiteral("phoneInput"), form);
    m_phoneLabel = phone.label;
    m_phone = phone.input;
    // A hint for on-screen keyboards; it does not check the text, so other characters can still
    // arrive.
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_error = new MLabel(MText::bodyS(), ColorRole::danger, form);
    m_error->setObjectName(QStringLiteral("setupError"));
    m_error->setWordWrap(true);
    m_error->hide();
    m_submit = new MButton(QString(), shared::MButtonKind::primary, form);
    m_submit->setObjectName(QStringLiteral("setupSubmit"));
    m_submit->setExpand(true);
    m_submit->setButtonHeight(42);
    m_signOut = new MButton(QString(), shared::MButtonKind::ghost, form);
    m_signOut->setObjectName(QStringLiteral("setupSignOut"));
    m_signOut->setButtonHeight(36);

    column->addWidget(m_title);
    column->addSpacing(8);
    column->addWidget(m_body);
    column->addSpacing(24);
    column->addWidget(name.box);
    column->addSpacing(12);
    column->addWidget(city.box);
    column->addSpacing(12);
    column->addWidget(phone.box);
    column->addSpacing(12);
    column->addWidget(m_error);
    column->addSpacing(8);
    column->addWidget(m_submit);
    column->addSpacing(12);
    column->addWidget(m_signOut, 0, Qt::AlignHCenter);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    connect(m_submit, &QAbstractButton::clicked, this, &CompanySetupPage::submit);
    // Return submits from the last input only; in the name and city inputs it has no such link.
    connect(m_phone, &QLineEdit::returnPressed, this, &CompanySetupPage::submit);
    // Signing out works busy or not: it is the way out of a creation that hangs.
    connect(m_signOut, &QAbstractButton::clicked, this, [this] { m_session.signOut(); });
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, &CompanySetupPage::setTexts);

    m_name->setFocus();
    // Must come before setTexts, which fills the notice's labels only if the notice exists.
    if (!m_lostCompany.isEmpty())
        addAccessNotice();
    setTexts();
}

// Builds the notice at the first name that is not empty and from then on only shows or hides it.
// Going from "A" to an empty name and then to "B" hides the box and shows the same one again with
// the new name. The next submit also follows the new value: with an empty name it no longer asks.
void CompanySetupPage::setLostCompany(const QString &name)
{
    if (name == m_lostCompany)
        return;
    m_lostCompany = name;
    if (!name.isEmpty() && !m_accessOff)
        addAccessNotice();
    if (m_accessOffBox)
        m_accessOffBox->setVisible(!name.isEmpty());
    setTexts();
}

void CompanySetupPage::addAccessNotice()
{
    m_accessOffBox = new QWidget(m_column->parentWidget());
    auto *box = new QVBoxLayout(m_accessOffBox);
    // The gap of 24 px below the notice is a margin of the box, not a spacing in the column, so
    // hiding the box removes the gap too.
    box->setContentsMargins(0, 0, 0, 24);
    box->setSpacing(0);
    // Index 0 puts the notice above the title, whatever the column already holds.
    m_column->insertWidget(0, m_accessOffBox);
    m_accessOff = new shared::MCard(m_accessOffBox);
    box->addWidget(m_accessOff);
    m_accessOff->setObjectName(QStringLiteral("accessOff"));
    m_accessOff->setBackground(ColorRole::warnSoft);
    auto *row = new QHBoxLayout(m_accessOff);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_accessOffText = new MLabel(MText::weight(MText::body(), 600), ColorRole::ink, m_accessOff);
    m_accessOffText->setObjectName(QStringLiteral("accessOffText"));
    m_accessOffText->setWordWrap(true);
    m_accessOffNext = new MLabel(MText::bodyS(), ColorRole::ink2, m_accessOff);
    m_accessOffNext->setObjectName(QStringLiteral("accessOffNext"));
    m_accessOffNext->setWordWrap(true);
    texts->addWidget(m_accessOffText);
    texts->addWidget(m_accessOffNext);
    m_accessOffSignOut = new MButton(QString(), shared::MButtonKind::secondary, m_accessOff);
    m_accessOffSignOut->setObjectName(QStringLiteral("accessOffSignOut"));
    m_accessOffSignOut->setButtonHeight(32);
    row->addLayout(texts, 1);
    row->addWidget(m_accessOffSignOut, 0, Qt::AlignTop);
    connect(m_accessOffSignOut, &QAbstractButton::clicked, this, [this] { m_session.signOut(); });
}

void CompanySetupPage::setTexts()
{
    const l10n::S &s = l10n::currentS();
    // After the name is cleared the notice still exists but is hidden, so its old words are left
    // alone.
    if (m_accessOff && !m_lostCompany.isEmpty()) {
        // The name, which may be long and of one word, is cut to a line so the sentence can wrap.
        const QString shown =
            m_accessOffText->fontMetrics().elidedText(m_lostCompany, Qt::ElideRight, kNameWidth);
        m_accessOffText->setText(s.accessSwitchedOff(shown));
        // The full name is offered only when it was cut; the empty tooltip otherwise clears the
        // one an earlier, longer name left.
        m_accessOffText->setToolTip(shown == m_lostCompany ? QString() : shared::plainToolTip(m_lostCompany));
        m_accessOffNext->setText(s.accessSwitchedOffNext());
        m_accessOffSignOut->setText(s.signOut());
    }
    m_title->setText(s.setupCompany());
    m_body->setText(s.setupCompanyBody());
    m_nameLabel->setText(s.companyName());
    m_cityLabel->setText(s.city());
    m_phoneLabel->setText(s.phone());
    m_submit->setText(s.continueLabel());
    m_signOut->setText(s.signOut());
}

// An empty text clears the line and hides it, which is how create removes the failure of an
// earlier attempt.
void CompanySetupPage::setError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void CompanySetupPage::submit()
{
    // A name of spaces alone counts as empty and the press does nothing. Trimming serves this test
    // only.
    if (m_busy || m_name->text().trimmed().isEmpty())
        return;
    // The inputs go as typed: the name keeps its surrounding spaces, city and phone may be empty.
    if (m_lostCompany.isEmpty())
        create(m_name->text(), m_city->text(), m_phone->text());
    else
        askThenCreate(m_name->text(), m_city->text(), m_phone->text());
}

// The texts are taken by value because the coroutine goes on after submit has returned, when
// references to submit's temporaries would dangle.
QCoro::Task<> CompanySetupPage::askThenCreate(QString name, QString city, QString phone)
{
    // A member whose access was switched off works in the new company from then on: said before it
    // is made, while going back still costs nothing.
    const l10n::S &s = l10n::currentS();
    const QPointer<CompanySetupPage> self(this);
    // Set before the first wait, so that a second submit cannot open another dialog over this one.
    m_busy = true;
    auto *body = new MLabel(MText::body(), ColorRole::ink2);
    body->setObjectName(QStringLiteral("ownCompanyText"));
    body->setWordWrap(true);
    // The names are cut with the metrics of the label that shows them. Only the shown copy is
    // trimmed and shortened; create receives the name as typed.
    const QFontMetrics metrics = body->fontMetrics();
    body->setText(auth_texts::ownCompanyText(s,
                                             metrics.elidedText(name.trimmed(), Qt::ElideRight, kNameWidth),
                                             metrics.elidedText(m_lostCompany, Qt::ElideRight, kNameWidth)));
    // Named first: GCC 12 miscompiles a braced list inside a co_await expression.
    const QList<QWidget *> answers{shared::answerButton(s.back(), shared::MButtonKind::secondary,
                                                        QStringLiteral("ownCompanyBack"), false),
                                   shared::answerButton(s.continueLabel(), shared::MButtonKind::primary,
                                                        QStringLiteral("ownCompanySetUp"), true)};
    const std::optional<bool> setUp =
        co_await shared::showMDialog<bool>(this, body, auth_texts::ownCompanyTitle(s), answers);
    // The page can be destroyed while the dialog is open. After that no member may be touched, not
    // even m_busy.
    if (!self)
        co_return;
    // Released for either answer: going back must allow another submit, and create passes the flag
    // on to runAction.
    m_busy = false;
    // A dialog closed without an answer gives no value, which counts as going back.
    if (setUp.value_or(false))
        co_await create(std::move(name), std::move(city), std::move(phone));
}

QCoro::Task<> CompanySetupPage::create(QString name, QString city, QString phone)
{
    const QPointer<CompanySetupPage> self(this);
    // The work captures the session itself, so it does not reach through the page while it runs.
    // The session must outlive it.
    app::AppSession *session = &m_session;
    setError(QString());
    // A coroutine lambda reads its captures from the lambda object, which must therefore live
    // until the work ends. As a local of this coroutine, which waits for runAction, it does.
    const shared::ActionWork work = [session, name, city, phone](shared::ActionScope &) -> QCoro::Task<> {
        co_await session->createCompany(name, city, phone);
    };
    // The busy callback drives the same flag that submit tests, and a failure is written to the
    // page's own error line, where the next attempt clears it.
    shared::ActionOptions options{.button = m_submit,
                                  .busy = [self](bool busy) { self->m_busy = busy; },
                                  .failureText = shared::genericFailure,
                                  .showFailure = [self](const QString &failure) { self->setError(failure); }};
    co_await shared::runAction(this, work, std::move(options));
}

} // namespace mirovel::features::auth
