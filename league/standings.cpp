#include "league/standings.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "league/state.h"
#include "platform/cp437.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "records/store.h"
#include "utility/strings.h"

namespace league {

namespace {

using nlohmann::json;

const std::string kCredit = "Talvo Poker - five-card draw for your BBS";

std::string Utf8FromCp437(const std::string& text) {
  std::string utf8;
  for (char c : text) utf8 += platform::Cp437ToUtf8(static_cast<uint8_t>(c));
  return utf8;
}

}  // namespace

std::string Cp437FromUtf8(const std::string& text) {
  std::string cp437;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length && i + k < text.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    const int byte = code < 0x20 || code == 0x7F ? -1 : platform::UnicodeToCp437(code);
    cp437 += byte < 0x20 ? '?' : static_cast<char>(byte);
  }
  return cp437;
}

namespace {

std::string HtmlEscaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}


std::string HighText(const ScoreBoard& board) {
  const std::string who =
      board.high.board.empty() ? board.high.name : board.high.name + " (" + board.high.board + ")";
  return who + " with a Score of " + ShownMoney(board.high.amount);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The entries as both text bulletins list them: names 42 wide, amounts
// right-aligned.
std::vector<std::string> EntryLines(const ScoreBoard& board) {
  std::vector<std::string> lines;
  size_t width = 0;
  for (const ScoreBoard::Row& row : board.top) width = std::max(width, ShownMoney(row.amount).size());
  for (size_t k = 0; k < board.top.size(); ++k) {
    const std::string amount = ShownMoney(board.top[k].amount);
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) of
    // a literal + a string.
    std::string line = k + 1 < 10 ? " " : "";
    line += std::to_string(k + 1);
    line += ".  ";
    line += FitText(Cp437FromUtf8(RowName(board.top[k])), 42);
    line += Spaces(static_cast<int>(width - amount.size()));
    line += amount;
    lines.push_back(line);
  }
  if (board.top.empty()) lines.push_back("No scores this week yet.");
  return lines;
}

std::string Centered(const std::string& text, int width = 80) {
  const int n = static_cast<int>(text.size()) < width ? (width - static_cast<int>(text.size())) / 2 : 0;
  return Spaces(n) + text;
}

std::string LeaderText(const ScoreBoard& board) {
  return board.leadingBoard.empty()
             ? "No board leads yet"
             : "Leading board: " + board.leadingBoard + " with " + ShownMoney(board.leadingTotal);
}

std::string ReadSysopFile(const std::string& path, const std::string& fallback) {
  if (path.empty()) return fallback;
  std::string text;
  if (platform::ReadWholeFile(path, text) != platform::kDosOk) {
    platform::WarnLine("Talvo Poker: cannot read " + path + " (league.cfg's HTML frame); the HTML bulletins use a plain one.");
    return fallback;
  }
  return text;
}

// The path with its extension (after the last dot of its last part) made
// `extension`.
std::string WithExtension(const std::string& path, const std::string& extension) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + extension;
  return path.substr(0, dot) + extension;
}

}  // namespace

std::string RowName(const ScoreBoard::Row& row) {
  return row.board.empty() ? row.name : row.name + " (" + row.board + ")";
}

bool ReadStandingsFile(ScoreBoard& board) {
  std::string text;
  if (platform::ReadWholeFile(kStandingsFile, text) != platform::kDosOk) return false;
  return ParseStandings(text, board);
}

ScoreBoard ComputeStandings(const Config& config, int32_t today) {
  ScoreBoard board;
  board.title = "League Standings";
  board.league = config.league;
  const int32_t week = MondayOf(today);
  board.week = IsoDate(week);
  bool haveHigh = false;
  for (const Member& member : config.members) {
    const std::vector<int32_t> weeks = KeptWeeks(member.id);
    Packet packet;
    // The all-time high score: the best of each board's newest packet.
    for (int32_t kept : weeks) {
      if (kept > MondayOf(today + 1) || !KeptPacket(member.id, kept, packet)) continue;
      if (!packet.high.name.empty() && (!haveHigh || packet.high.amount > board.high.amount)) {
        board.high.name = packet.high.name;
        board.high.board = member.name;
        board.high.date = packet.high.date;
        board.high.amount = packet.high.amount;
        haveHigh = true;
      }
      break;
    }
    if (!KeptPacket(member.id, week, packet)) continue;
    ++board.boards;
    Money total = 0;
    for (const ScoreEntry& entry : packet.top) {
      board.top.push_back({entry.name, member.name, entry.amount});
      total = AddMoney(total, entry.amount);
    }
    if (!packet.top.empty() && (board.leadingBoard.empty() || total > board.leadingTotal)) {
      board.leadingBoard = member.name;
      board.leadingTotal = total;
    }
  }
  std::stable_sort(board.top.begin(), board.top.end(),
                   [](const ScoreBoard::Row& a, const ScoreBoard::Row& b) { return a.amount > b.amount; });
  if (board.top.size() > 10) board.top.resize(10);
  return board;
}

std::string JsonBulletin(const ScoreBoard& board) {
  json top = json::array();
  for (size_t k = 0; k < board.top.size(); ++k) {
    json row = {{"rank", k + 1}, {"name", board.top[k].name}, {"amount", board.top[k].amount},
                {"shown", ShownMoney(board.top[k].amount)}};
    if (!board.league.empty()) row["board"] = board.top[k].board;
    top.push_back(row);
  }
  json value = {{"title", board.title}, {"top", top}};
  json high = {{"name", board.high.name}, {"date", board.high.date},
               {"amount", board.high.amount}, {"shown", ShownMoney(board.high.amount)}};
  if (!board.league.empty()) {
    value["league"] = board.league;
    value["week"] = board.week;
    value["boards"] = board.boards;
    high["board"] = board.high.board;
    value["leader"] = {{"board", board.leadingBoard}, {"total", board.leadingTotal},
                       {"shown", ShownMoney(board.leadingTotal)}};
  }
  value["high"] = high;
  // Names reach the page's scripts as data: '<', '>' and '&' escaped too.
  std::string text = value.dump(1);
  std::string safe;
  for (char c : text) {
    if (c == '<') safe += "\\u003c";
    else if (c == '>') safe += "\\u003e";
    else if (c == '&') safe += "\\u0026";
    else safe += c;
  }
  return safe + "\n";
}

bool ParseStandings(const std::string& text, ScoreBoard& board) {
  if (text.size() > 65536) return false;
  const json value = json::parse(text, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return false;
  try {
    ScoreBoard parsed;
    parsed.title = value.at("title").get<std::string>();
    parsed.league = value.value("league", "");
    parsed.week = value.value("week", "");
    parsed.boards = value.value("boards", 0);
    for (const json& row : value.at("top")) {
      if (parsed.top.size() == 10) break;
      parsed.top.push_back({row.at("name").get<std::string>(), row.value("board", ""),
                            row.at("amount").get<Money>()});
    }
    const json& high = value.at("high");
    parsed.high.name = high.at("name").get<std::string>();
    parsed.high.board = high.value("board", "");
    parsed.high.date = high.value("date", "");
    parsed.high.amount = high.at("amount").get<Money>();
    if (value.contains("leader")) {
      parsed.leadingBoard = value["leader"].value("board", "");
      parsed.leadingTotal = value["leader"].value("total", Money{0});
    }
    board = parsed;
    return true;
  } catch (const json::exception&) {
    return false;
  }
}

std::string HtmlBulletin(const ScoreBoard& board, const std::string& header,
                         const std::string& footer) {
  const std::string title =
      HtmlEscaped(board.league.empty() ? board.title : board.title + ": " + board.league);
  std::string html = header.empty() ? "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                                      "<title>" + title + "</title></head><body>\n"
                                    : header;
  html += "<h1>" + title + "</h1>\n";
  if (!board.week.empty()) html += "<p>The week of " + HtmlEscaped(board.week) + "</p>\n";
  html += "<table class=\"top-ten\">\n<tr><th>#</th><th>Name</th>";
  if (!board.league.empty()) html += "<th>Board</th>";
  html += "<th>Amount</th></tr>\n";
  for (size_t k = 0; k < board.top.size(); ++k) {
    html += "<tr><td>" + std::to_string(k + 1) + "</td><td>" + HtmlEscaped(board.top[k].name) +
            "</td>";
    if (!board.league.empty()) html += "<td>" + HtmlEscaped(board.top[k].board) + "</td>";
    html += "<td>" + HtmlEscaped(ShownMoney(board.top[k].amount)) + "</td></tr>\n";
  }
  html += "</table>\n";
  if (!board.league.empty()) html += "<p class=\"leader\">" + HtmlEscaped(LeaderText(board)) + "</p>\n";
  if (!board.high.name.empty())
    html += "<p class=\"high\">All-time high score by " + HtmlEscaped(HighText(board)) + "</p>\n";
  html += footer.empty() ? "</body></html>\n" : footer;
  return html;
}

std::string LeagueAnsiBulletin(const ScoreBoard& board) {
  const std::string doubleLine(66, '\xCD'), singleLine(76, '\xC4');
  std::vector<std::string> lines = {
      "@MOREOFF@",
      "\x1b[?7h\x1b[40m\x1b[2J\x1b[0;1;32m" + Centered("TALVO Poker League: " + board.league),
      "\x1b[35m" + Centered("Top Ten of the week of " + board.week),
      " \x1b[0m   " + doubleLine + "\x1b[0m",
      " ",
  };
  for (const std::string& line : EntryLines(board)) lines.push_back("\x1b[1m      " + line);
  lines.push_back(" ");
  lines.push_back("\x1b[0;35m    " + doubleLine);
  lines.push_back("\x1b[1;36m" + Centered(Cp437FromUtf8(LeaderText(board))));
  if (!board.high.name.empty()) {
    lines.push_back("\x1b[35m" + Centered("AllTime High Score By:"));
    lines.push_back("\x1b[33m" + Centered(Cp437FromUtf8(HighText(board))));
  }
  lines.push_back("\x1b[0;35m" + singleLine);
  lines.push_back(" \x1b[1;36m" + kCredit + "\x1b[0m");
  return Joined(lines);
}

std::string LeagueMonoBulletin(const ScoreBoard& board) {
  const std::string doubleLine(66, '\xCD'), singleLine(76, '\xC4');
  std::vector<std::string> lines = {
      "@MOREOFF@",
      Centered("TALVO Poker League: " + board.league),
      Centered("Top Ten of the week of " + board.week),
      Spaces(8) + doubleLine,
      " ",
  };
  for (const std::string& line : EntryLines(board)) lines.push_back("      " + line);
  lines.push_back(" ");
  lines.push_back(Spaces(8) + doubleLine);
  lines.push_back(Centered(Cp437FromUtf8(LeaderText(board))));
  if (!board.high.name.empty()) {
    lines.push_back(Centered("AllTime High Score By:"));
    lines.push_back(Centered(Cp437FromUtf8(HighText(board))));
  }
  lines.push_back(singleLine);
  lines.push_back(" " + kCredit);
  return Joined(lines);
}

ScoreBoard DoorScoreBoard() {
  ScoreBoard board;
  board.title = "This Week's Top Ten";
  const store::Transaction transaction;
  if (store::TopTenExists())
    for (const TopTenEntry& entry : store::ReadTopTen()) {
      const std::string name = TrimText(entry.Name, false);
      if (!name.empty() && entry.Amount != 0) board.top.push_back({Utf8FromCp437(name), "", entry.Amount});
    }
  const HighScore high = store::ReadHighScoreAsIs();
  board.high.name = Utf8FromCp437(high.Holder);
  board.high.date = Utf8FromCp437(high.Date);
  board.high.amount = high.Amount;
  return board;
}

std::string LeagueBulletinBase(const Config& config, const std::string& ansiPath,
                               const std::string& monoPath) {
  if (!config.bulletins.empty()) return config.bulletins;
  const std::string& beside = ansiPath.empty() ? monoPath : ansiPath;
  const size_t slash = beside.rfind('/');
  return (slash == std::string::npos ? "" : beside.substr(0, slash + 1)) + "league";
}

void WriteDoorWebBulletins(const GameSettingsRecord& settings, const Config& config) {
  const std::string& own =
      settings.AnsiBulletinPath.empty() ? settings.MonoBulletinPath : settings.AnsiBulletinPath;
  if (own.empty()) return;
  const std::string header = ReadSysopFile(config.htmlHeader, "");
  const std::string footer = ReadSysopFile(config.htmlFooter, "");
  const ScoreBoard door = DoorScoreBoard();
  store::WriteBulletin(WithExtension(own, ".html"), HtmlBulletin(door, header, footer));
  store::WriteBulletin(WithExtension(own, ".json"), JsonBulletin(door));
}

void WriteDoorWebBulletins(const GameSettingsRecord& settings) {
  Config config;
  std::string error;
  if (!ReadConfig(config, error)) config = Config{};
  WriteDoorWebBulletins(settings, config);
}

void WriteStandings(const Config& config, const platform::DateTime& now) {
  const ScoreBoard standings =
      ComputeStandings(config, DayNumberOf(now.year, now.month, now.day));
  const std::string header = ReadSysopFile(config.htmlHeader, "");
  const std::string footer = ReadSysopFile(config.htmlFooter, "");
  GameSettingsRecord settings;
  const bool haveSettings = store::ReadSettings(settings);
  const std::string json = JsonBulletin(standings);
  store::WriteBulletin(kStandingsFile, json);
  const std::string base = LeagueBulletinBase(config, haveSettings ? settings.AnsiBulletinPath : "",
                                              haveSettings ? settings.MonoBulletinPath : "");
  store::WriteBulletin(base + ".ans", LeagueAnsiBulletin(standings));
  store::WriteBulletin(base + ".asc", LeagueMonoBulletin(standings));
  store::WriteBulletin(base + ".html", HtmlBulletin(standings, header, footer));
  store::WriteBulletin(base + ".json", json);
  // The door's own scores in the same two forms, beside its bulletins.
  if (haveSettings) WriteDoorWebBulletins(settings, config);
}

}  // namespace league
