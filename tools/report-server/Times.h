#pragma once
// Times on the receiver's pages and in its API: the receive time in UTC, and the device's own
// clock with the offset from UTC it had, judged by when the report arrived (the game writes its
// local time with a fixed "-05:00", whatever the device's zone).

#include <optional>
#include <string>

namespace reportserver {

/// Now, in milliseconds since 1970 (UTC).
long long nowMs();
/// "2027-01-05T08:04:11Z".
std::string utcIso(long long ms);
/// "2027-01-05 08:04:11 UTC".
std::string utcText(long long ms);
/// Milliseconds since 1970 of "2027-01-05T08:04:11Z" (as the old store's received.txt holds it).
std::optional<long long> parseUtcIso(const std::string& text);
/// The device's clock as sent ("2027-01-05T03:04:09.0000000-05:00") shown in the page's one
/// zone: "2027-01-05 03:04:09, device's clock at UTC−05:00"; the offset is what separates the
/// device's clock from the receive time, to the quarter hour, and is left out when that is more
/// than a zone can be. Text that is no such time is shown as it came.
std::string deviceTimeText(const std::string& sent, long long receivedMs);

}  // namespace reportserver
