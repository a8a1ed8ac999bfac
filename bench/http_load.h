#pragma once

// Load on mirovel-server over loopback: keep-alive connections at once, each on a thread of its own
// sending its next request when the previous answer is in, and every answer's time.

#include "http_connection.h"

#include <QByteArray>
#include <algorithm>
#include <chrono>
#include <climits>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

namespace mirovel::bench {

/** What a load saw: every answer's time in milliseconds, sorted, and how long it ran in seconds. */
struct LoadTimes
{
    std::vector<double> latencies;
    double seconds = 0;

    /** The 99th percentile of the answer times; 0 when no answer came. */
    double p99() const
    {
        return latencies.empty()
                   ? 0
                   : latencies[std::min(latencies.size() - 1, size_t(double(latencies.size()) * 0.99))];
    }
};

/** What the connections of a load send, where to, and who hears of their answers. */
struct LoadClient
{
    int connections = 32;
    std::chrono::milliseconds time{10000}; // no request is sent after it has passed
    int maxPerConnection = INT_MAX;
    /** The port connection c talks to. */
    std::function<quint16(int c)> port;
    /** The bytes of connection c's request number i. */
    std::function<const QByteArray &(int c, int i)> request;
    /** Told of every answer, on the connection's thread. */
    std::function<void(int status, const QByteArray &body)> answered;
    /** Told, on the connection's thread, when a connection cannot open or is lost: it sends no more. */
    std::function<void(const std::exception &error)> ended;
};

inline LoadTimes runLoad(const LoadClient &client)
{
    std::vector<std::vector<double>> latencies(size_t(client.connections));
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + client.time;
    std::vector<std::thread> threads;
    for (int c = 0; c < client.connections; ++c) {
        threads.emplace_back([&, c] {
            try {
                Connection connection(client.port(c));
                for (int i = 0; i < client.maxPerConnection && std::chrono::steady_clock::now() < deadline;
                     ++i) {
                    const auto sent = std::chrono::steady_clock::now();
                    const auto [status, body] = connection.exchange(client.request(c, i));
                    latencies[size_t(c)].push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                            .count());
                    client.answered(status, body);
                }
            } catch (const std::exception &error) {
                client.ended(error);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    LoadTimes times;
    times.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const auto &one : latencies)
        times.latencies.insert(times.latencies.end(), one.begin(), one.end());
    std::sort(times.latencies.begin(), times.latencies.end());
    return times;
}

} // namespace mirovel::bench
