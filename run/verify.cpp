#include "run/verify.h"

#include <cerrno>
#include <memory>

#include "host/files.h"
#include "run/choice_count.h"

namespace tesmora {

namespace {

// The choice whose run writes that many decimals, or -1.
int ChoiceOfDecimals(std::int64_t decimals) {
  for (int choice = 0; choice < kChoiceCount; ++choice) {
    if (decimals == ChoiceDigits(choice)) return choice;
  }
  return -1;
}

}  // namespace

bool DigitFileCheck::Take(char c) {
  if (pending_at_ < pending_.size()) {
    // A byte the layout put after the last digit (a space, a line end).
    if (c != pending_[pending_at_]) return false;
    if (++pending_at_ == pending_.size()) {
      pending_.clear();
      pending_at_ = 0;
    }
    return true;
  }
  if (ended_) return false;  // nothing follows the final line end
  if (offset_ == 0) {
    if (c != '3') return false;
  } else if (offset_ == 1) {
    if (c != '.') return false;
  } else if (c >= '0' && c <= '9') {
    ++decimals_;
  } else if (c == '\r' && decimals_ % 10 != 0) {
    // The final line end, which only follows a shorter last group.
    layout_.Feed("e", 1, &pending_);
    ended_ = true;
    pending_at_ = 1;
    return true;
  } else {
    return false;
  }
  layout_.Feed(&c, 1, &pending_);
  pending_at_ = 1;  // pending_ starts with c itself
  if (pending_at_ == pending_.size()) {
    pending_.clear();
    pending_at_ = 0;
  }
  return true;
}

bool DigitFileCheck::Feed(const char* data, std::size_t size) {
  if (broken_) return false;
  sha_.Update(data, size);
  for (std::size_t i = 0; i < size; ++i, ++offset_) {
    if (!Take(data[i])) {
      broken_ = true;
      return false;
    }
  }
  return true;
}

DigitFileVerdict DigitFileCheck::Finish() {
  DigitFileVerdict v;
  v.decimals = decimals_;
  if (broken_) {
    v.kind = DigitFileVerdict::Kind::kBadLayout;
    v.offset = offset_;
    return v;
  }
  if (!ended_ || pending_at_ < pending_.size()) {
    v.kind = DigitFileVerdict::Kind::kTruncated;
    v.offset = offset_;
    return v;
  }
  v.choice = ChoiceOfDecimals(decimals_);
  if (v.choice < 0) {
    v.kind = DigitFileVerdict::Kind::kOtherLength;
    return v;
  }
  v.kind = HexText(sha_.Finish()) == KnownPiDatDigest(v.choice) ? DigitFileVerdict::Kind::kRight
                                                                : DigitFileVerdict::Kind::kWrongDigits;
  return v;
}

DigitFileVerdict VerifyDigitFile(const std::string& path) {
  DigitFileVerdict unreadable;
  const OpenedFile opened = OpenToRead(path.c_str());
  if (!opened.ok()) {
    // A directory is told by the system's reason, other kinds by their name.
    unreadable.error = opened.error;
    unreadable.not_regular = opened.other;
    return unreadable;
  }
  constexpr std::size_t kBuffer = std::size_t{1} << 16;
  const std::unique_ptr<char[]> buffer(new char[kBuffer]);
  DigitFileCheck check;
  for (;;) {
    const std::int64_t got = ReadSome(opened.fd, buffer.get(), kBuffer);
    if (got < 0) {
      unreadable.error = errno;
      CloseFile(opened.fd);
      return unreadable;
    }
    if (got == 0 || !check.Feed(buffer.get(), static_cast<std::size_t>(got))) break;
  }
  CloseFile(opened.fd);
  return check.Finish();
}

}  // namespace tesmora
