#pragma once
// One instant as the system clock gives it, broken down in local time and in UTC: the report's
// device date.

#include <cstdint>
#include <ctime>
#include <string>

#include "engine/base/Ref.h"

/// Seconds since the epoch and microseconds, as the system clock returns them.
struct DateStampTime {
    int32_t seconds = 0;
    int32_t microseconds = 0;
};

class DateStamp : public engine::Ref {
public:
    /// Every field zero.
    static DateStamp* create();
    /// Now, from the system clock.
    static DateStamp* createWithCurrentTime();
    /// The given local instant.
    static DateStamp* createWithTimevalWithLocaltime(int32_t seconds, int32_t microseconds);

    virtual bool init() { return true; }
    virtual bool initWithCurrentTime();

    void setTimevalWithLocaltime(int32_t seconds, int32_t microseconds);
    /// localDate from localTime; utcSeconds = localTime - offset; utcDate from utcSeconds.
    void syncFromLocalTime();
    /// localTime from localDate (calendar conversion), then the UTC side.
    void syncFromLocalDate();
    /// utcDate from utcSeconds; localTime = utcSeconds + offset; localDate from it.
    void syncFromUTCTime();
    /// utcSeconds from utcDate (calendar conversion), then the local side.
    void syncFromUTCDate();

    /// Seconds with the microseconds as a fraction.
    double getTime() const;
    /// Sets the local seconds (truncated) and syncs; returns the stored seconds.
    int32_t setTime(double seconds);
    int getTimezoneOffset() const;
    /// Stores the process-wide offset, syncs from the UTC time; returns the local seconds.
    int32_t setTimezoneOffset(int seconds);
    /// The process-wide offset of local time from UTC in seconds east, found on first use.
    static int sharedTimezoneOffset();

    int getYear() const { return localDate.tm_year + 1900; }
    /// 0 to 11.
    int getMonth() const { return localDate.tm_mon; }
    int getDay() const { return localDate.tm_mday; }
    /// 0 (Sunday) to 6.
    int getWeek() const { return localDate.tm_wday; }
    int getHours() const { return localDate.tm_hour; }
    int getMinutes() const { return localDate.tm_min; }
    int getSeconds() const { return localDate.tm_sec; }
    int32_t getMicroseconds() const { return localTime.microseconds; }
    /// "year month day hours minutes seconds microseconds", month 0 to 11.
    std::string description() const;

    DateStampTime localTime;
    int32_t utcSeconds = 0;
    std::tm localDate{};
    std::tm utcDate{};
};
