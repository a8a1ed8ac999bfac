/*
 * Turns stored addresses and phone numbers into links and hands them to the system. Both kinds are
 * first reduced to a checked QUrl, where an empty one means refused, and only a non-empty link
 * reaches launch(). That goes to a replaceable function when one is set, otherwise to
 * QDesktopServices.
 */
#include "features/back_office/back_office_links.h"

#include "shared/toast.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace mirovel::features::back_office {

namespace {

// Returned by reference so that setAdminLauncher writes the same static object launch() reads.
std::function<bool(const QUrl &)> &launcher()
{
    static std::function<bool(const QUrl &)> handOver;
    return handOver;
}

bool launch(const QUrl &url)
{
    if (launcher())
        return launcher()(url);
    return QDesktopServices::openUrl(url);
}

} // namespace

QUrl adminWebAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    return url;
}

QUrl adminPhoneLink(const QString &phone)
{
    QString number;
    bool digits = false;
    for (const QChar c : phone) {
        // The range admits ASCII digits only, where QChar::isDigit would also take digits of other
        // scripts; "+1 (23) 4-5" becomes "+12345".
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        digits = digits || digit;
        if (digit || c == QLatin1Char('+'))
            number += c;
    }
    if (!digits)
        return {};
    return QUrl(QStringLiteral("tel:") + number);
}

bool adminOpen(const QString &address)
{
    const QUrl url = adminWebAddress(address);
    return !url.isEmpty() && launch(url);
}

void adminCall(QWidget *context, const QString &phone)
{
    const QUrl link = adminPhoneLink(phone);
    if (link.isEmpty())
        return;
    if (launch(link))
        return;
    // A tel: link holds the number as its path, without the scheme.
    const QString number = link.path();
    QGuiApplication::clipboard()->setText(number);
    shared::showMToast(context,
                       QStringLiteral("Ky kompjuter nuk hap thirrje: numri %1 u kopjua.").arg(number));
}

void setAdminLauncher(std::function<bool(const QUrl &)> handOver)
{
    launcher() = std::move(handOver);
}

} // namespace mirovel::features::back_office
