// What the benchmarks of a run share ends with main's scope, while the application still runs, the
// last kept first; a benchmark that keeps something without a scope is told so.

#include "../../bench/run_scope.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using mirovel::bench::RunScope;

std::vector<std::string> &ended()
{
    static std::vector<std::string> names;
    return names;
}

/** Notes its end, and whether the application was still there for it. */
struct Kept
{
    explicit Kept(std::string name = "once") : name(std::move(name)) {}
    ~Kept() { ended().push_back(name + (QCoreApplication::instance() ? "" : " after the application")); }
    std::string name;
};

TEST(RunScopeTest, WhatARunKeepsEndsWithItsScopeTheLastKeptFirst)
{
    ended().clear();
    {
        RunScope run;
        RunScope::keep(std::make_unique<Kept>("server"));
        Kept &shared = RunScope::once<Kept>();
        EXPECT_EQ(&RunScope::once<Kept>(), &shared) << "one object for every benchmark that asks";
        RunScope::keep(std::make_unique<Kept>("store"));
        EXPECT_TRUE(ended().empty());
    }
    EXPECT_EQ(ended(), (std::vector<std::string>{"store", "once", "server"}));

    // A later scope makes its own, never handing out what the ended one kept.
    ended().clear();
    {
        RunScope again;
        EXPECT_EQ(RunScope::once<Kept>().name, "once");
    }
    EXPECT_EQ(ended(), std::vector<std::string>{"once"});
}

TEST(RunScopeTest, KeepingWithoutAScopeIsRefused)
{
    EXPECT_THROW(RunScope::keep(std::make_unique<Kept>("lost")), std::logic_error);
    EXPECT_THROW(RunScope::once<std::vector<int>>(), std::logic_error);
}

} // namespace
