#include "records/top_hand.h"

#include <string>

#include "utility/text_file.h"

int WeekdayBefore(int weekdayNumber, int daysBack) {
  return ((weekdayNumber - 1 - daysBack) % 7 + 7) % 7 + 1;
}

bool ParseTopHand(const std::string& contents, TopHandRecord& hand) {
  hand = TopHandRecord{};
  TextReader reader(contents);
  hand.Name = reader.ReadLine(255);
  double payoff = 0;
  if (!reader.ReadReal(payoff)) return false;
  hand.Payoff = RoundToMoney(payoff);
  for (std::string& card : hand.Cards) card = reader.ReadLine(2);
  return true;
}

std::string TopHandContents(const TopHandRecord& hand) {
  std::string contents = hand.Name + "\r\n" + ScoreText(hand.Payoff) + "\r\n";
  for (const std::string& card : hand.Cards) contents += card + "\r\n";
  return contents;
}
