// The hyphenator. The word is held as one 16-bit code per letter; bit 0x800 marks a letter before which
// a break is allowed. The passes only set and clear marks; the break list is collected from them at the
// end. Every look at a neighbouring letter is bounded by the word.
#include "document/hyphenation/hyphenation.h"

#include <cstring>

#include "document/hyphenation/automata.h"
#include "document/hyphenation/exception_list.h"

namespace {

using namespace hyphenation;

constexpr std::uint16_t kMarked = 0x800;

struct Word {
  std::uint16_t codes[kMaxLetters];
  int length = 0;

  char at(int i) const { return i >= 0 && i < length ? static_cast<char>(codes[i] & 0x7F) : 0; }
  void mark(int i) {
    if (i >= 0 && i < length) codes[i] |= kMarked;
  }
  void unmark(int i) {
    if (i >= 0 && i < length) codes[i] &= ~kMarked;
  }
};

bool isVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y'; }
bool isLetter(char c) { return c >= 'a' && c <= 'z'; }
bool isConsonant(char c) { return isLetter(c) && !isVowel(c); }

// Compares the word with an exception entry, skipping the entry's hyphens. A word that goes on with "s"
// or "es" after the entry's last letter counts as equal.
int compareException(const Word& word, const char* entry) {
  int i = 0;
  for (const char* e = entry;; ++e) {
    if (*e == '-') continue;
    if (*e == 0) {
      if (i == word.length) return 0;
      if (word.at(i) == 's' || (word.at(i) == 'e' && word.at(i + 1) == 's')) return 0;
      return 1;
    }
    if (i == word.length) return -1;
    if (word.at(i) != *e) return word.at(i) < *e ? -1 : 1;
    ++i;
  }
}

const char* findException(const Word& word) {
  std::size_t low = 0, high = kExceptionCount;
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    const int order = compareException(word, kExceptionList[middle]);
    if (order == 0) return kExceptionList[middle];
    if (order < 0)
      high = middle;
    else
      low = middle + 1;
  }
  return nullptr;
}

void markException(Word& word, const char* entry) {
  int i = 0;
  for (const char* e = entry; *e; ++e) {
    if (*e == '-')
      word.mark(i);
    else
      ++i;
  }
}

// Breaks of an -ing style ending whose first letter is at `l`; returns the new stem end, or -2 when
// the pass ends without a break.
int ingBreak(Word& word, int l) {
  if (l < 3) return -2;
  const char before = word.at(l - 1);
  const char twoBefore = word.at(l - 2);
  int at = l;
  if (before == twoBefore && isConsonant(before) && !std::strchr("fslz", before)) {
    at = l - 1;
  } else if (before == 'l' && std::strchr("bcdfghkptz", twoBefore)) {
    at = std::strchr("ckl", twoBefore) ? l - 1 : l - 2;
  }
  word.mark(at);
  return at - 1;
}

// Reads the word from its end; marks the breaks of the endings it knows and returns the stem's last index.
int suffixPass(Word& word) {
  int stemEnd = word.length - 1;
  int i = stemEnd;
  int state = 1;
  int restarts = 0;
  while (i >= 0) {
    const int l = i;
    const std::int16_t next = suffixStep(state, word.at(l));
    if (next > 0) {
      state = next;
      --i;
      continue;
    }
    if (next == 0) {
      ++restarts;
      if (restarts > 2) break;
      i = restarts == 1 ? stemEnd : stemEnd - 1;
      state = 0;
      continue;
    }
    int newEnd = -1;
    switch (static_cast<char>(-next)) {
      case 'P': word.mark(l + 1); newEnd = l; break;
      case 'Q': word.mark(l + 2); newEnd = l + 1; break;
      case 'R': word.mark(l + 3); newEnd = l + 2; break;
      case 'S': word.mark(l); newEnd = l - 1; break;
      case 'V': {
        const int end = ingBreak(word, l);
        return end == -2 ? stemEnd : end;
      }
      case 'W': word.mark(l); return l - 1;
      case 'X': word.mark(l + 1); return l;
      case 'Y': word.mark(l); word.mark(l + 4); return l - 1;
      default: return stemEnd;  // T ends the pass; U does not occur here
    }
    // P, Q, R and S: the pass begins again at the new stem end, which must lie further left.
    if (newEnd >= stemEnd || newEnd < 0) return newEnd < 0 ? stemEnd : newEnd;
    stemEnd = newEnd;
    i = stemEnd;
    state = 1;
    restarts = 0;
  }
  return stemEnd;
}

// Reads the word from its start up to the stem end; marks the breaks of the prefixes it knows and returns
// the stem's first index.
int prefixPass(Word& word, int stemEnd) {
  int stemStart = 0;
  int state = 1;
  for (int i = 0; i <= stemEnd; ++i) {
    const int l = i;
    const std::int16_t next = prefixStep(state, word.at(l));
    if (next == 0) return stemStart;
    if (next > 0) {
      state = next;
      continue;
    }
    switch (static_cast<char>(-next)) {
      case 'E': word.mark(l + 1); state = kPrefixStateE; break;
      case 'F': word.mark(l); state = kPrefixStateF; break;
      case 'Q': word.mark(l); return l;
      case 'R': word.mark(l); word.mark(l + 1); return l + 1;
      case 'S': word.mark(l + 1); word.mark(l - 1); return l + 1;
      case 'T': word.mark(l + 1); word.mark(l - 2); return l + 1;
      case 'U':
        word.mark(l);
        stemStart = l;
        state = 1;
        --i;  // the letter is read again in state 1
        break;
      case 'V': word.mark(l + 1); stemStart = l + 1; state = 1; break;
      case 'W': word.mark(l + 1); return l + 1;
      default: return stemStart;
    }
  }
  return stemStart;
}

// ch, gh, ph, sh and th count as one consonant: the index of its last letter.
int consonantEnd(const Word& word, int i) {
  return word.at(i + 1) == 'h' && std::strchr("cgpst", word.at(i)) ? i + 1 : i;
}

// A consonant (one letter, or a digraph given as its first letter and 'h') that is not broken from the
// consonant after it.
bool isKeptCluster(const Word& word, int c1, int c1End, int c2, int c2End) {
  const bool c1Digraph = c1End > c1, c2Digraph = c2End > c2;
  const char a = word.at(c1), b = word.at(c2);
  if (c1Digraph) {
    if (a == 'c') return !c2Digraph && (b == 'l' || b == 'r');
    if (a == 'g') return !c2Digraph && b == 't';
    if (a == 'p' || a == 't') return !c2Digraph && b == 'r';
    return false;
  }
  if (c2Digraph) return (a == 'n' || a == 't') && b == 'c';
  switch (a) {
    case 'b': case 'c': case 'f': case 'g': case 'p': return b == 'l' || b == 'r';
    case 'd': return b == 'g' || b == 'r';
    case 'k': return b == 'n';
    case 'l': return b == 'k' || b == 'q';
    case 'n': return b == 'k' || b == 'x';
    case 'r': return b == 'k';
    case 's': return b == 'p' || b == 'q';
    case 't': return b == 'r';
    case 'w': return b == 'h' || b == 'l' || b == 'n' || b == 'r';
    default: return false;
  }
}

bool followedBy(const Word& word, int from, const char* text) {
  for (int k = 0; text[k]; ++k)
    if (word.at(from + k) != text[k]) return false;
  return true;
}

bool isEndingPair(char a, char b) {
  static const char* const kPairs[] = {"ft", "ld", "mp", "st", "nd", "ng", "ns", "nt", "rg", "rm", "rn", "rt"};
  for (const char* pair : kPairs)
    if (pair[0] == a && pair[1] == b) return true;
  return false;
}

void consonantPass(Word& word, int stemStart, int stemEnd) {
  int i = stemStart;
  for (;;) {
    while (i <= stemEnd && !isVowel(word.at(i))) ++i;
    while (i <= stemEnd && isVowel(word.at(i))) ++i;
    if (i > stemEnd) return;
    if (word.at(i) == 'q' && word.at(i + 1) == 'u') {
      word.mark(i);
      i += 2;
      continue;
    }
    const int c1 = i, c1End = consonantEnd(word, c1);
    if (c1End >= stemEnd) {
      word.unmark(stemEnd);
      return;
    }
    const int c2 = c1End + 1;
    if (isVowel(word.at(c2))) {
      i = c2;
      continue;
    }
    const int c2End = consonantEnd(word, c2);
    if (c2End >= stemEnd) {
      word.unmark(stemEnd);
      return;
    }
    const int after = c2End + 1;
    const char a = word.at(c1), b = word.at(c2);
    if (a == 'c' && b == 'k') {
      if (after < word.length) word.mark(after);
    } else if (a != b || c1End > c1 || c2End > c2) {
      const bool kept = !isVowel(word.at(after)) || isKeptCluster(word, c1, c1End, c2, c2End) ||
                        (c1End == c1 && c2End == c2 && isEndingPair(a, b) &&
                         (followedBy(word, after, "er") || followedBy(word, after, "age") ||
                          followedBy(word, after, "est")));
      if (!kept) word.mark(c2);
    } else {
      const bool endsInEr = after == word.length - 2 && followedBy(word, after, "er");
      const bool kept = (a == 'l' || a == 's') && (!isVowel(word.at(after)) || endsInEr);
      if (!kept) word.mark(c2);
    }
    i = after;
  }
}

}  // namespace

void hyphenate(const char* word, std::uint16_t breaks[kMaxBreaks]) {
  for (int k = 0; k < kMaxBreaks; ++k) breaks[k] = 0;
  Word w;
  bool lowerCase = true;
  for (; w.length < kMaxLetters && word[w.length]; ++w.length) {
    const char c = word[w.length];
    if (c == kDiscretionaryHyphen) {
      breaks[0] = static_cast<std::uint16_t>(w.length + 1);
      return;
    }
    lowerCase = lowerCase && isLetter(c);
    w.codes[w.length] = static_cast<std::uint8_t>(c) & 0x7F;
  }
  if (w.length <= 5 || !lowerCase) return;

  if (const char* entry = findException(w)) {
    markException(w, entry);
  } else {
    int stemEnd = suffixPass(w);
    if (stemEnd == w.length - 1) {
      const char last = w.at(stemEnd);
      if (last == 's' || last == 'e')
        stemEnd -= 1;
      else if (last == 'd' && w.at(stemEnd - 1) == 'e')
        stemEnd -= 2;
    }
    const int stemStart = prefixPass(w, stemEnd);
    if (stemEnd - stemStart + 1 > 3) consonantPass(w, stemStart, stemEnd);
  }

  int count = 0;
  for (int i = 0; i < w.length && count < kMaxBreaks; ++i)
    if (w.codes[i] & kMarked) breaks[count++] = static_cast<std::uint16_t>(i + 1);
}
