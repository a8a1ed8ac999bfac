#pragma once

#include "data/operator_calls.h"
#include "engine/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace mirovel::features::back_office {

/** The social publisher's way to the service: the posts and the account row, the publisher
 *  function, and the few columns the operator writes. Tests put a recording fake in its place. */
class SocialBackend
{
public:
    virtual ~SocialBackend() = default;
    /** Every post, by due time and then id. */
    virtual QCoro::Task<Json> posts() = 0;
    /** The account row; an empty map when there is none. */
    virtual QCoro::Task<Json> account() = 0;
    /** The publisher function with a JSON body; its reply. */
    virtual QCoro::Task<Json> call(Json body) = 0;
    /** Writes these columns of one post. */
    virtual QCoro::Task<> updatePost(QString id, Json values) = 0;
    /** Switches automatic publishing on or off. */
    virtual QCoro::Task<> setAuto(bool on) = 0;
};

/** SocialBackend over the service's tables and its `social` function. */
class ServiceSocial : public SocialBackend
{
public:
    explicit ServiceSocial(data::OperatorCalls calls) : m_calls(calls) {}
    QCoro::Task<Json> posts() override;
    QCoro::Task<Json> account() override;
    QCoro::Task<Json> call(Json body) override;
    QCoro::Task<> updatePost(QString id, Json values) override;
    QCoro::Task<> setAuto(bool on) override;

private:
    data::OperatorCalls m_calls;
};

} // namespace mirovel::features::back_office
