#include "sites/exchange/bookmark_reader.h"

#include "platform/cp437.h"
#include "sites/exchange/html_references.h"

namespace sites {

namespace {

constexpr std::string_view kDoctype = "<!doctype netscape-bookmark-file-1>";

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool StartsCaseBlind(std::string_view text, std::string_view lower_prefix) {
  if (text.size() < lower_prefix.size()) return false;
  for (size_t i = 0; i < lower_prefix.size(); ++i) {
    if (LowerAscii(text[i]) != lower_prefix[i]) return false;
  }
  return true;
}

size_t FindCaseBlind(std::string_view text, std::string_view lower_needle, size_t from) {
  for (size_t i = from; i + lower_needle.size() <= text.size(); ++i) {
    if (StartsCaseBlind(text.substr(i), lower_needle)) return i;
  }
  return std::string_view::npos;
}

// The tag's name, lower-cased: "a", "/dl", "h3", "!doctype".
std::string TagName(std::string_view tag) {
  std::string name;
  for (const char c : tag) {
    if (IsWhiteSpace(c) || (c == '/' && !name.empty())) break;
    name.push_back(LowerAscii(c));
  }
  return name;
}

// The value of the tag's attribute `lower_name` (quoted or not), raw.
std::string_view AttributeValue(std::string_view tag, std::string_view lower_name) {
  for (size_t at = FindCaseBlind(tag, lower_name, 0); at != std::string_view::npos;
       at = FindCaseBlind(tag, lower_name, at + 1)) {
    // A whole attribute name: white space before it, "=" after it.
    if (at == 0 || !IsWhiteSpace(tag[at - 1])) continue;
    size_t i = at + lower_name.size();
    while (i < tag.size() && IsWhiteSpace(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && IsWhiteSpace(tag[i])) ++i;
    if (i >= tag.size()) return {};
    if (tag[i] == '"' || tag[i] == '\'') {
      const size_t close = tag.find(tag[i], i + 1);
      return tag.substr(i + 1,
                        close == std::string_view::npos ? std::string_view::npos : close - i - 1);
    }
    size_t end = i;
    while (end < tag.size() && !IsWhiteSpace(tag[end])) ++end;
    return tag.substr(i, end - i);
  }
  return {};
}

// Text of the page as a field: tags inside it left out, references decoded,
// each run of white space one space, none at either end.
std::string FieldText(std::string_view html) {
  std::string without_tags;
  for (size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '<') {
      const size_t gt = html.find('>', i);
      if (gt == std::string_view::npos) break;
      i = gt;
      continue;
    }
    without_tags.push_back(html[i]);
  }
  std::string decoded;
  AppendHtmlDecoded(without_tags, decoded);
  // After decoding, so a reference to a line feed is white space too.
  std::string out;
  for (char c : decoded) {
    if (IsWhiteSpace(c)) c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

bool IsBookmarkFile(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size() && IsWhiteSpace(bytes[i])) ++i;
  if (StartsCaseBlind(bytes.substr(i), kDoctype)) return true;
  if (i >= bytes.size() || bytes[i] != '<') return false;
  // "<dl" as a whole tag name: "<dl>", "<dl><p>", "<DL >", not "<dlx".
  for (size_t at = FindCaseBlind(bytes, "<dl", i); at != std::string_view::npos;
       at = FindCaseBlind(bytes, "<dl", at + 1)) {
    const size_t after = at + 3;
    if (after < bytes.size() && (bytes[after] == '>' || IsWhiteSpace(bytes[after]))) return true;
  }
  return false;
}

ImportTally BookmarkReader::tally() const {
  ImportTally tally = fields_.tally();
  tally.no_address = no_address_;
  return tally;
}

BookmarkReader::BookmarkReader(std::string_view bytes) {
  if (platform::IsMultiByteUtf8(bytes)) {
    Parse(bytes);
  } else {
    // CP437 (or plain ASCII): every byte above 127 as its character, so
    // the decoded references and the text are one UTF-8 text. ASCII stays
    // as it is: a tab or line end is white space, not its picture.
    std::string utf8;
    utf8.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
      size_t high = i;
      while (high < bytes.size() && static_cast<uint8_t>(bytes[high]) < 0x80) ++high;
      utf8.append(bytes.substr(i, high - i));
      size_t end = high;
      while (end < bytes.size() && static_cast<uint8_t>(bytes[end]) >= 0x80) ++end;
      utf8 += platform::Cp437ToUtf8(bytes.substr(high, end - high));
      i = end;
    }
    Parse(utf8);
  }
}

void BookmarkReader::Parse(std::string_view text) {
  std::vector<std::string> folders;   // one per open <DL>, innermost last
  std::optional<std::string> folder;  // the <H3> whose <DL> comes next
  bool link_before = false;           // a <DD> now describes the last link
  size_t i = 0;
  for (size_t lt = text.find('<'); lt != std::string_view::npos; lt = text.find('<', i)) {
    const size_t gt = text.find('>', lt);
    if (gt == std::string_view::npos) break;
    const std::string_view tag = text.substr(lt + 1, gt - lt - 1);
    const std::string name = TagName(tag);
    i = gt + 1;
    if (name == "a" || name == "h3") {
      const size_t close = FindCaseBlind(text, name == "a" ? "</a" : "</h3", i);
      const size_t text_end = close == std::string_view::npos ? text.size() : close;
      std::string caption = FieldText(text.substr(i, text_end - i));
      const size_t close_gt = close == std::string_view::npos ? close : text.find('>', close);
      i = close_gt == std::string_view::npos ? text.size() : close_gt + 1;
      link_before = false;
      if (name == "h3") {
        folder = std::move(caption);
        continue;
      }
      std::string address = FieldText(AttributeValue(tag, "href"));
      if (StartsCaseBlind(address, "place:")) continue;
      if (address.empty()) {
        ++no_address_;
        continue;
      }
      links_.push_back(
          {std::move(caption), std::move(address), folders.empty() ? "" : folders.back(), ""});
      link_before = true;
    } else if (name == "dl") {
      folders.push_back(folder ? *folder : folders.empty() ? std::string() : folders.back());
      folder.reset();
      link_before = false;
    } else if (name == "/dl") {
      if (!folders.empty()) folders.pop_back();
      link_before = false;
    } else if (name == "dd" && link_before) {
      const size_t next = text.find('<', i);
      links_.back().comment =
          FieldText(text.substr(i, next == std::string_view::npos ? next : next - i));
      link_before = false;
    } else if (name == "hr") {
      ++no_address_;
      link_before = false;
    } else if (name != "p") {
      link_before = false;
    }
  }
}

template <class Out>
std::optional<Out> BookmarkReader::Next() {
  if (next_ >= links_.size()) return std::nullopt;
  const Link& link = links_[next_++];
  Out site;
  fields_.Store(site, Field::kSiteName, link.name.empty() ? link.address : link.name);
  fields_.Store(site, Field::kAddress, link.address);
  fields_.Store(site, Field::kSiteType, link.folder);
  fields_.Store(site, Field::kComment, link.comment);
  fields_.EndSite();
  return site;
}

std::optional<SiteRecord> BookmarkReader::NextSite() { return Next<SiteRecord>(); }

std::optional<LongSite> BookmarkReader::NextLongSite() { return Next<LongSite>(); }

}  // namespace sites
