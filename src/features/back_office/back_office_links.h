#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace mirovel::features::back_office {

// Addresses and numbers in the back office come from data written outside the app (the business
// registry, the posts' files). Only web addresses reach the system's launcher and the image loader,
// so a stored "file:" or custom-scheme address can start nothing on the operator's machine.

/** The address as a web address: an absolute http or https URL with a host; empty otherwise. */
QUrl adminWebAddress(const QString &address);

/** The tel: link of a phone number as written: its digits and "+" alone; empty without a digit. */
QUrl adminPhoneLink(const QString &phone);

/** Opens a web address with the system (the browser); anything else is ignored. Whether it was
 *  handed over. */
bool adminOpen(const QString &address);

/** Calls the number through the system's handler of tel: links. Where the system has none, the
 *  number is put on the clipboard and a toast on `context` says so. */
void adminCall(QWidget *context, const QString &phone);

/** For tests: what hands an address to the system (QDesktopServices by default); an empty
 *  function restores the default. */
void setAdminLauncher(std::function<bool(const QUrl &)> launcher);

} // namespace mirovel::features::back_office
