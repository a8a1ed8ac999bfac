#pragma once

#include "data/operator_calls.h"
#include "engine/json.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

namespace mirovel::features::back_office {

/** The market leads' way to the service: the leads, the record of who was written to, and one call
 *  of the operator's mail. Tests put a recording fake in its place. */
class LeadsBackend
{
public:
    virtual ~LeadsBackend() = default;
    /** The leads as admin_leads lists them (those already on Mirovel first); none gives an empty list. */
    virtual QCoro::Task<Json> leads() = 0;
    /** Records that the leads with these business numbers were written to now. */
    virtual QCoro::Task<> mark(QStringList uins) = 0;
    /** One call of admin_send_email with its parameters (at most 500 addresses); the reply. */
    virtual QCoro::Task<Json> sendEmail(Json params) = 0;
};

/** LeadsBackend over the operator's procedures. */
class ServiceLeads : public LeadsBackend
{
public:
    explicit ServiceLeads(data::OperatorCalls calls) : m_calls(calls) {}
    QCoro::Task<Json> leads() override;
    QCoro::Task<> mark(QStringList uins) override;
    QCoro::Task<Json> sendEmail(Json params) override;

private:
    data::OperatorCalls m_calls;
};

} // namespace mirovel::features::back_office
