#pragma once

#include "engine/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace mirovel::features::back_office {

class AdminPage;
enum class AdminPeopleFilter;
class AdminSectionView;
class LeadsBackend;
class SocialBackend;

/** Writing to all companies by e-mail or push, to typed addresses, and the log of what was sent.
 *  Object names: messagesAllCaption, messagesAllEmail, messagesAllPush, messagesWrite, messagesEmpty,
 *  messagesLog. */
AdminSectionView *messagesSection(AdminPage &page, const Json &data);

/** Every company, narrowed by a search and the time of registration, ticked one by one for a
 *  message to some. Object names: companiesFilters, companiesCaption, companiesEmail, companiesPush,
 *  companiesClear, companiesTable. */
AdminSectionView *companiesSection(AdminPage &page, const Json &data);

/** Sign-ups that stopped before a company: filters, bulk mails, confirmation without the code,
 *  correction of the address and deletion. Object names: stuckFilters, stuckEmailUnconfirmed,
 *  stuckConfirmAll, stuckEmailNoCompany, stuckTable, stuckEmpty. */
AdminSectionView *stuckSection(AdminPage &page, const Json &data);

/** What the reading of sketches cost: four figure tiles, by company and by user. Object names:
 *  aiMonth, aiTotal, aiTokens, aiAverage (tiles), aiByCompany, aiByUser. */
AdminSectionView *aiSection(AdminPage &page, const Json &insights);

/** The latest openings of the app with who, where, on which device and when. Object name: loginsList. */
AdminSectionView *loginsSection(AdminPage &page, const Json &insights);

/** The openings of the app, one line each with the device's icon, who, the company, the device and
 *  when; a note when there are none. Object name: loginsList. */
QWidget *opensList(AdminPage &page, const QList<Json> &opens);

/** The service at a glance: five figure tiles that lead into the other sections, sign-ups and
 *  active users and the model costs of the last 30 days as bar charts, and the latest 8 openings.
 *  Object names: overviewCompanies, overviewToday, overviewActive, overviewAi, overviewStuck (tiles),
 *  overviewUsersChart, overviewAiChart, overviewLogins, overviewAllLogins. */
AdminSectionView *overviewSection(AdminPage &page, const Json &data);

/** Every person with an account, read from the service a page at a time in the order the table's
 *  headers choose: filters of activity, newness and unfinished set-up with their counts, the page's
 *  search, a mail to everyone the list holds and one to a person by a tap on the row.
 *  Object names: usersFilters, usersCaption, usersEmail, usersTable. */
AdminSectionView *usersSection(AdminPage &page, const Json &insights);

/** A filter's name, as the mail's audience names it. */
QString adminPeopleFilterName(AdminPeopleFilter filter);

/** The website's enquiries, each with its answer by e-mail. Object names: contactsEmpty, contact_<n>,
 *  contactMessage, contactAnswer. */
AdminSectionView *contactsSection(AdminPage &page, const Json &data);

/** Market leads from the business registry: a summary, search and filters, the leads with their
 *  state, each one's detail, and writing to those not written to yet (the mail form's link starts
 *  as `siteUrl`). It loads its list when made. Object names: leadsProgress, leadsError,
 *  leadsSummary, leadsFilters, leadsWrite, leadsEmpty, leadsTable; in a lead's dialog leadCompany,
 *  leadPhone, leadClose, leadWrite. */
AdminSectionView *leadsSection(std::unique_ptr<LeadsBackend> backend, const QString &siteUrl);

/** The social publisher: the Meta connection with the automatic switch, the calendar of posts by
 *  day in six views, each post's detail with its actions, and the edit dialog. While it is shown,
 *  a timer looks again every 20 seconds as long as a post is being published. Object names:
 *  socialProgress, socialError, socialTimer, socialConnection, socialCheck, socialFact_<n>,
 *  socialNeverChecked, socialAccountError, socialLiveHint, socialAuto, socialAutoText,
 *  socialFilters, socialEmpty, socialDay_<date>, social-<post id> (a row, with socialTitle,
 *  socialMeta, socialStand or socialBusy); in the detail socialDetail, socialDetailWhen,
 *  socialDetailTitle, socialMedia, socialPlay, socialByHand, socialNote, socialResult_<fb|ig>,
 *  socialOpen_<fb|ig>, socialCaption_<channel>, socialCopy_<channel>, socialLinkedInDone,
 *  socialLinkedInPosted, socialMarkPosted, socialPublish, socialRetry, socialEdit, socialSkip,
 *  socialReplan, socialClose; in the edit dialog socialEditor, socialDate, socialTime, socialToFb,
 *  socialToIg, socialCaptionIg, socialCaptionFb, socialEditMessage, socialEditCancel,
 *  socialEditSave. */
AdminSectionView *socialSection(std::unique_ptr<SocialBackend> backend, std::function<QDateTime()> now);

/** The sections that come later: a note that says so. */
AdminSectionView *laterSection();

} // namespace mirovel::features::back_office
