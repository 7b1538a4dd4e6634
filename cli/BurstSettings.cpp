/*
 * Turns a burst-channel SETTINGS word into checked fields, and those fields into a channel.
 * ParseBurstSettings reads the KEY=VALUE pairs, checks each field's own range and refuses fields
 * that cannot be combined. MakeBurstChannel picks fixed bursts when every or length is set and the
 * two-state Markov channel otherwise, and demands what that kind still lacks. To sweep the rate,
 * call CheckSweptBurstSettings once first to refuse the fields the rate decides.
 * MakeSweptBurstChannel then fills in the Markov rate or the fixed period for each rate and builds
 * through MakeBurstChannel.
 */
#include "cli/BurstSettings.h"

#include <cmath>
#include <stdexcept>

#include "cli/CliSupport.h"
#include "platform/SysUtils.h"

namespace {

// Longest period of fixed bursts: far beyond any file, and its halves stay exact in a double.
constexpr int64_t MaxPeriod = int64_t{1} << 52;

// Messages read "OPTION: FIELD what", e.g. "--burst: rate must lie in (0, 1], not 2".
std::runtime_error FieldError(const std::string& option, const std::string& field, const std::string& what) {
  return std::runtime_error(option + ": " + field + " " + what);
}

// `zero` admits 0 for bad and good; rate and start must be positive. The test is negated so that a
// NaN, which fails every comparison, is refused too.
double ReadProbability(const std::string& option, const std::string& field, const std::string& text, bool zero) {
  const auto value = WholeDouble(text);
  if (!value) throw FieldError(option, field, "is not a number: \"" + text + "\"");
  if (!((zero ? *value >= 0 : *value > 0) && *value <= 1))
    throw FieldError(option, field, Format("must lie in %s0, 1], not %s", zero ? "[" : "(", text.c_str()));
  return *value;
}

}  // namespace

TBurstSettings ParseBurstSettings(const std::string& text, const std::string& option) {
  TBurstSettings settings;
  for (const auto& [key, value] : SplitKeyValues(text, option + " \"" + text + "\"")) {
    if (key == "mean") {
      const auto mean = WholeDouble(value);
      if (!mean) throw FieldError(option, key, "is not a number: \"" + value + "\"");
      // Negated for the same reason: NaN lands in the error, and infinity fails the upper bound.
      if (!(*mean >= 1 && *mean <= 1e15)) throw FieldError(option, key, "(bits a burst lasts on average) must be 1 … 1e15, not " + value);
      settings.Mean = *mean;
    } else if (key == "rate") {
      settings.Rate = ReadProbability(option, key, value, false);
    } else if (key == "start") {
      settings.Start = ReadProbability(option, key, value, false);
    } else if (key == "bad") {
      settings.Bad = ReadProbability(option, key, value, true);
    } else if (key == "good") {
      settings.Good = ReadProbability(option, key, value, true);
    } else if (key == "every" || key == "length") {
      // every and length share one range check and differ only in the field they fill.
      const auto bits = WholeInteger(value);
      if (!bits) throw FieldError(option, key, "is not a whole number: \"" + value + "\"");
      if (*bits < 1 || *bits > MaxPeriod) throw FieldError(option, key, "must be 1 … 2^52 bits, not " + value);
      (key == "every" ? settings.Every : settings.Length) = *bits;
    } else {
      throw std::runtime_error(option + ": unknown field \"" + key + "\" (mean, rate, start, bad, good; or every, length)");
    }
  }
  // Combinations are checked only after all pairs are read, so field order in the word does not
  // matter. A field given twice was already refused by SplitKeyValues.
  if (settings.Fixed() && (settings.Mean || settings.Rate || settings.Start || settings.Bad || settings.Good))
    throw std::runtime_error(option + ": every and length (fixed bursts) do not mix with mean, rate, start, bad, good");
  if (settings.Rate && settings.Start) throw std::runtime_error(option + ": give rate or start, not both");
  // A burst may not be longer than its period: every=100,length=150 fails here.
  if (settings.Every && settings.Length && *settings.Length > *settings.Every)
    throw FieldError(option, "length", Format("(%lld) must not exceed every (%lld)", static_cast<long long>(*settings.Length),
                                              static_cast<long long>(*settings.Every)));
  return settings;
}

namespace {

// With start, the good → bad probability is passed on as given. With rate, WithErrorRate derives
// it, which is possible only for rates above MinErrorRate and up to MaxErrorRate of this good, bad
// and mean.
std::unique_ptr<TChannel> MakeMarkov(const TBurstSettings& settings, const std::string& option, uint64_t seed) {
  if (!settings.Mean) throw std::runtime_error(option + ": mean (the mean burst length in bits) is missing");
  // Unset flip probabilities take their defaults: 0 outside a burst, 0.5 inside.
  const double good = settings.Good.value_or(0), bad = settings.Bad.value_or(0.5);
  if (settings.Start) return std::make_unique<TMarkovBurstChannel>(good, bad, *settings.Mean, *settings.Start, seed);
  if (!settings.Rate) throw std::runtime_error(option + ": rate (the average error rate) or start is missing");
  if (!(bad > good)) throw FieldError(option, "bad", Format("(%g) must exceed good (%g)", bad, good));
  const double low = TMarkovBurstChannel::MinErrorRate(good, bad, *settings.Mean);
  const double high = TMarkovBurstChannel::MaxErrorRate(good, bad, *settings.Mean);
  if (!(*settings.Rate > low && *settings.Rate <= high))
    throw FieldError(option, "rate", Format("%g is out of reach: with mean=%g, bad=%g, good=%g it must be above %g and at most %.6g",
                                            *settings.Rate, *settings.Mean, bad, good, low, high));
  return std::make_unique<TMarkovBurstChannel>(TMarkovBurstChannel::WithErrorRate(*settings.Rate, good, bad, *settings.Mean, seed));
}

}  // namespace

std::unique_ptr<TChannel> MakeBurstChannel(const TBurstSettings& settings, const std::string& option, uint64_t seed) {
  // Settings with neither every nor length are Markov, whatever else they hold.
  if (!settings.Fixed()) return MakeMarkov(settings, option, seed);
  if (!settings.Every) throw std::runtime_error(option + ": every (the bits from one burst to the next) is missing");
  if (!settings.Length) throw std::runtime_error(option + ": length (the bits of a burst) is missing");
  return std::make_unique<TFixedBurstChannel>(*settings.Every, *settings.Length, seed);
}

void CheckSweptBurstSettings(const TBurstSettings& settings, const std::string& option) {
  if (settings.Rate || settings.Start) throw std::runtime_error(option + ": rate and start come from --p here; leave them out");
  if (settings.Every) throw std::runtime_error(option + ": every comes from --p here (every = length / (2·p)); leave it out");
  if (settings.Fixed() && !settings.Length) throw std::runtime_error(option + ": length (the bits of a burst) is missing");
}

std::unique_ptr<TChannel> MakeSweptBurstChannel(const TBurstSettings& settings, double rate, const std::string& option) {
  TBurstSettings swept = settings;
  if (!settings.Fixed()) {
    swept.Rate = rate;
  } else {
    // Half the bits of a burst flip on average.
    const double every = std::round(static_cast<double>(*settings.Length) / (2 * rate));
    // Example: length=32768 at p = 1e-3 gives every = round(32768 / 0.002) = 16384000. Above p =
    // 0.5, every would fall below length. The test is negated so that a NaN result is refused as
    // well.
    if (!(every >= static_cast<double>(*settings.Length)))
      throw std::runtime_error(Format("%s: p = %g needs bursts closer than their length %lld; fixed bursts reach at most 0.5",
                                      option.c_str(), rate, static_cast<long long>(*settings.Length)));
    if (every > static_cast<double>(MaxPeriod))
      throw std::runtime_error(Format("%s: p = %g puts bursts more than 2^52 bits apart", option.c_str(), rate));
    swept.Every = static_cast<int64_t>(every);
  }
  // The option text gains the rate so that an error names its point, e.g. "--burst at p = 0.001".
  // No seed is passed, so MakeBurstChannel's default applies.
  return MakeBurstChannel(swept, Format("%s at p = %g", option.c_str(), rate));
}
