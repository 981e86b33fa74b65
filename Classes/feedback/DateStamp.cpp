/*
 * Keeps one instant in four linked forms: local seconds, local calendar fields, shifted seconds
 * and UTC calendar fields. Whichever form is set, the matching sync method derives the other three
 * from it, so a caller who writes a field directly must call that method next. The link between
 * the two sides is one offset shared by the whole process, found on first use. Both calendars come
 * from the same local-time conversion, the UTC one by feeding it seconds already moved back by the
 * offset.
 */
#include "DateStamp.h"

#include <sys/time.h>

#include <cstdio>

#include "GameState.h"

namespace {

// Real offsets stay within about a day, so this value cannot be mistaken for one.
constexpr int kOffsetUnknown = 0x7FFFFFFF;

std::tm localBreakdown(int32_t seconds) {
    std::tm out{};
    const std::time_t t = seconds;
    localtime_r(&t, &out);
    return out;
}

}  // namespace

DateStamp* DateStamp::create() { return engine::createAutoreleased<DateStamp>(); }

DateStamp* DateStamp::createWithCurrentTime() {
    return engine::createAutoreleasedWith<DateStamp>([](DateStamp& d) { return d.initWithCurrentTime(); });
}

DateStamp* DateStamp::createWithTimevalWithLocaltime(int32_t seconds, int32_t microseconds) {
    DateStamp* d = create();
    if (d) d->setTimevalWithLocaltime(seconds, microseconds);
    return d;
}

bool DateStamp::initWithCurrentTime() {
    if (!init()) return false;
    timeval now{};
    gettimeofday(&now, nullptr);
    localTime.seconds = static_cast<int32_t>(now.tv_sec);
    localTime.microseconds = static_cast<int32_t>(now.tv_usec);
    syncFromLocalTime();
    return true;
}

void DateStamp::setTimevalWithLocaltime(int32_t seconds, int32_t microseconds) {
    localTime = {seconds, microseconds};
    syncFromLocalTime();
}

void DateStamp::syncFromLocalTime() {
    localDate = localBreakdown(localTime.seconds);
    // In a zone two hours east, 10000 gives a local time of 04:46:40. Less the offset of 7200 it
    // is 2800, which the local conversion shows as 02:46:40, the UTC time of 10000.
    utcSeconds = localTime.seconds - sharedTimezoneOffset();
    utcDate = localBreakdown(utcSeconds);
}

void DateStamp::syncFromLocalDate() {
    // mktime normalises the fields it is given, so it works on a copy and localDate stays as the
    // caller set it.
    std::tm date = localDate;
    localTime.seconds = static_cast<int32_t>(std::mktime(&date));
    utcSeconds = localTime.seconds - sharedTimezoneOffset();
    utcDate = localBreakdown(utcSeconds);
}

void DateStamp::syncFromUTCTime() {
    utcDate = localBreakdown(utcSeconds);
    localTime.seconds = utcSeconds + sharedTimezoneOffset();
    localDate = localBreakdown(localTime.seconds);
}

void DateStamp::syncFromUTCDate() {
    std::tm date = utcDate;
    utcSeconds = static_cast<int32_t>(std::mktime(&date));
    localTime.seconds = utcSeconds + sharedTimezoneOffset();
    localDate = localBreakdown(localTime.seconds);
}

double DateStamp::getTime() const { return localTime.seconds + localTime.microseconds / 1000000.0; }

int32_t DateStamp::setTime(double seconds) {
    localTime.seconds = static_cast<int32_t>(seconds);
    syncFromLocalTime();
    return localTime.seconds;
}

int DateStamp::getTimezoneOffset() const { return sharedTimezoneOffset(); }

int32_t DateStamp::setTimezoneOffset(int seconds) {
    // The offset changes for every stamp, but only this one is synced; others keep their old
    // fields until their next sync.
    timezoneOffset = seconds;
    syncFromUTCTime();
    return localTime.seconds;
}

int DateStamp::sharedTimezoneOffset() {
    if (timezoneOffset == kOffsetUnknown) {
        const std::tm now = localBreakdown(static_cast<int32_t>(std::time(nullptr)));
        timezoneOffset = static_cast<int>(now.tm_gmtoff);
    }
    return timezoneOffset;
}

std::string DateStamp::description() const {
    char text[96];
    std::snprintf(text, sizeof text, "%d %d %d %d %d %d %ld", getYear(), getMonth(), getDay(), getHours(),
                  getMinutes(), getSeconds(), static_cast<long>(getMicroseconds()));
    return text;
}
