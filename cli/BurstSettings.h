// The burst channels as tessarin-cli's channel and ber commands take them: one word of KEY=VALUE
// pairs, "mean=64,rate=1e-3,bad=0.5,good=0" for the two-state Markov channel (start=A in place
// of rate gives the good → bad probability itself) and "every=N,length=B" for fixed bursts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "coding/Channel.h"

struct TBurstSettings {
  // Markov: mean burst length in bits; average error rate or good → bad probability per bit;
  // flip probabilities in the bad state (default 0.5) and in the good one (default 0).
  std::optional<double> Mean, Rate, Start, Bad, Good;
  // Fixed: a burst of Length bits every Every bits.
  std::optional<int64_t> Every, Length;

  bool Fixed() const { return Every.has_value() || Length.has_value(); }
};

// Reads burst settings and checks each field's own range; `option` names where it came from in the
// messages (std::runtime_error naming the field).
TBurstSettings ParseBurstSettings(const std::string& text, const std::string& option);

// The channel of complete settings (all it needs given); std::runtime_error naming the field when
// the values do not fit together.
std::unique_ptr<TChannel> MakeBurstChannel(const TBurstSettings& settings, const std::string& option, uint64_t seed = 0);

// The channel of settings whose average error rate is swept, as `ber --p` does: the Markov
// channel's rate, or for fixed bursts the period length / (2·rate), rounded. The settings must not
// give what the rate decides (rate or start; every).
void CheckSweptBurstSettings(const TBurstSettings& settings, const std::string& option);
std::unique_ptr<TChannel> MakeSweptBurstChannel(const TBurstSettings& settings, double rate, const std::string& option);
