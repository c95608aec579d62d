#pragma once

// A golden sequence: the system calls of one operation, in order, each with
// the name of its step. A test asserts the sequence once, whole, and names
// each failing step by its place in it, so that a call added to an
// operation fails the golden test loudly instead of quietly moving the
// failure rows onto other steps. Call is the file layer's list of calls.

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <vector>

template <class Call>
struct GoldenStepOf {
    std::string_view name;
    Call call;
};

// The steps of first, then those of then: the operations' sequences share
// their start (opening and holding the file).
template <class Call, std::size_t N, std::size_t M>
consteval std::array<GoldenStepOf<Call>, N + M> Joined(const GoldenStepOf<Call> (&first)[N],
                                                       const GoldenStepOf<Call> (&then)[M])
{
    std::array<GoldenStepOf<Call>, N + M> steps{};
    for (std::size_t i = 0; i < N; ++i)
        steps[i] = first[i];
    for (std::size_t i = 0; i < M; ++i)
        steps[N + i] = then[i];
    return steps;
}

// The place of a named step in a golden sequence. A name that is not there
// stops the build.
template <class Call, std::size_t N>
consteval std::size_t Place(const std::array<GoldenStepOf<Call>, N>& sequence, std::string_view name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (sequence[i].name == name)
            return i;
    throw "no step of that name";
}

// The calls of a sequence (an array or a span of steps), without their names.
template <class Steps>
auto CallsOf(const Steps& sequence)
{
    std::vector<decltype(std::data(sequence)->call)> calls;
    for (const auto& step : sequence)
        calls.push_back(step.call);
    return calls;
}
