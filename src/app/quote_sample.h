#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace mirovel::app {

class AppBackend;

/** Gives a sent quote of the embedded service the customer's answer on the customer page, as a customer
 *  would give it there: accepted, `words` being the signer's name, or declined, `words` being the
 *  reason. The customer page is the server's, so the pictures of the shots run have no other way to
 *  an answer. False when the backend is not the embedded service or the answer was refused. */
QCoro::Task<bool> answerSampleQuote(AppBackend &backend, QString quoteId, bool accept, QString words);

} // namespace mirovel::app
