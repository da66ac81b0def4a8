#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

// A small vocabulary kept as a numbered string: pairs separated by two tab characters, each pair
// a value (decimal integer), a tab and a label, e.g. "1\t国语\t\t2\t粤语". The list is parsed from
// its text on first use and kept; it is parsed again only while it is still empty.
class CLookupList {
  public:
    using Entries = std::map<int, std::u16string>;
    using Source = std::function<std::u16string()>;

    // The list kept as the numbered string resource.
    explicit CLookupList(int resource);
    // The list whose text the source gives.
    explicit CLookupList(Source source);

    // The label of a value, or the empty text for a value that is not in the list.
    std::u16string LookupLabel(int value);
    // Every value with its label, in ascending value order (for filling drop-down lists).
    const Entries& Items();

    // Each pair's first piece gives the value (its leading decimal number, 0 when it has none),
    // its second piece the label (empty when missing); a later pair with the same value replaces
    // the earlier one.
    static Entries Parse(std::u16string_view text);

  private:
    Source source_;
    Entries entries_;
};

// Languages and album kinds (resource 216).
CLookupList& LanguageList();
// Article kinds (resource 215).
CLookupList& ArticleKindList();
