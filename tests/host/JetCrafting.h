// Language databases that the writer does not make, made from its output by
// changing bytes: the Text column of Texts turned into a Memo column whose
// values lie in long-value chains on pages added at the end of the file,
// with chains as a damaged or crafted file may have them. Used by the host
// tests, the fuzzer seeds and the start-up tests' databases; no GoogleTest.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "texts/LanguageDatabase.h"
#include "texts/LanguageTexts.h"
#include "texts/jet/JetFormat.h"
#include "texts/jet/JetReader.h"
#include "texts/jet/JetResult.h"

namespace jet_craft {

struct MemoChains {
    size_t pieceBytes = 4072;      // data bytes a piece carries (the last may carry fewer)
    size_t emptyPieces = 0;        // pieces without data at the start of every chain
    bool oneChainForAll = false;   // every row's value is the chain of the first row
};

namespace detail {

inline size_t SlotStart(const uint8_t* page, unsigned slot)
{
    return jet::Le16(page + jet::kDataRowTableOffset + 2 * slot) & jet::kRowOffsetMask;
}

// Long-value pages appended to a file: rows of [next pointer][data].
class PieceWriter {
public:
    explicit PieceWriter(uint32_t firstPage) : m_NextPage(firstPage) {}

    // Where a piece of `dataBytes` goes; pieces are placed in call order.
    uint32_t Place(size_t dataBytes)
    {
        const size_t rowBytes = 4 + dataBytes;
        if (m_Pages.empty() || m_Pages.back().rows.size() == 255 ||
            jet::kDataRowTableOffset + 2 * (m_Pages.back().rows.size() + 1) + m_Pages.back().used + rowBytes >
                jet::kPageSize) {
            m_Pages.push_back({m_NextPage++, {}, 0});
        }
        Page& p = m_Pages.back();
        p.rows.emplace_back(rowBytes, 0);
        p.used += rowBytes;
        return p.number << 8 | static_cast<uint32_t>(p.rows.size() - 1);
    }

    void Fill(uint32_t pointer, uint32_t next, const std::vector<uint8_t>& data)
    {
        std::vector<uint8_t>& row = m_Pages[(pointer >> 8) - m_Pages.front().number].rows[pointer & 0xFF];
        jet::PutLe32(row.data(), next);
        std::copy(data.begin(), data.end(), row.begin() + 4);
    }

    void AppendTo(std::vector<uint8_t>& file) const
    {
        for (const Page& p : m_Pages) {
            std::vector<uint8_t> page(jet::kPageSize, 0);
            page[0] = jet::kPageData;
            page[1] = 0x01;
            std::copy_n("LVAL", 4, page.begin() + jet::kDataOwnerOffset);
            jet::PutLe16(&page[jet::kDataRowCountOffset], static_cast<uint16_t>(p.rows.size()));
            size_t end = jet::kPageSize;
            for (size_t i = 0; i < p.rows.size(); ++i) {
                end -= p.rows[i].size();
                std::copy(p.rows[i].begin(), p.rows[i].end(), page.begin() + static_cast<ptrdiff_t>(end));
                jet::PutLe16(&page[jet::kDataRowTableOffset + 2 * i], static_cast<uint16_t>(end));
            }
            jet::PutLe16(&page[jet::kDataFreeSpaceOffset],
                         static_cast<uint16_t>(end - jet::kDataRowTableOffset - 2 * p.rows.size()));
            file.insert(file.end(), page.begin(), page.end());
        }
    }

private:
    struct Page {
        uint32_t number;
        std::vector<std::vector<uint8_t>> rows;
        size_t used;
    };
    uint32_t m_NextPage;
    std::vector<Page> m_Pages;
};

}  // namespace detail

// The language database of `content` with Texts.Text a Memo column stored
// as `chains` says. Errc::Invalid when the writer's output is not what this
// expects.
inline jet::Result<std::vector<uint8_t>> LanguageDatabaseWithMemoTexts(const LanguageDatabaseContent& content,
                                                                        const MemoChains& chains)
{
    const auto invalid = [](const std::string& what) { return jet::Error{jet::Errc::Invalid, what}; };
    // Every text written as 12 one-byte characters reserves the room of a
    // long-value header in its row.
    LanguageDatabaseContent placeholders = content;
    for (LanguageSource& language : placeholders.languages) {
        for (auto& text : language.texts) text.second = u"############";
    }
    auto written = WriteLanguageDatabase(placeholders);
    if (!written) return written.error();
    std::vector<uint8_t> file = std::move(written).value();

    auto db = jet::Database::Open(file, "crafted", kLanguageDatabasePassword);
    if (!db) return db.error();
    auto texts = db->OpenTable(u"Texts");
    if (!texts) return texts.error();
    auto textColumn = texts->ColumnIndex(u"Text");
    if (!textColumn) return textColumn.error();
    const uint32_t definition = texts->DefinitionPage();
    const jet::Column& column = texts->Columns()[textColumn.value()];
    uint8_t* descriptor = &file[definition * jet::kPageSize + jet::kTdefRealIndexInfoOffset +
                                jet::kColumnDescriptorSize * textColumn.value()];
    if (descriptor[0] != static_cast<uint8_t>(jet::ColumnType::Text) ||
        jet::Le32(&file[definition * jet::kPageSize + jet::kTdefRealIndexCountOffset]) != 0) {
        return invalid("the Texts definition is not laid out as the writer lays it out");
    }
    descriptor[0] = static_cast<uint8_t>(jet::ColumnType::Memo);
    jet::PutLe16(descriptor + 23, 0);

    // The texts in storage order: the writer keeps the rows' order.
    std::vector<std::vector<uint8_t>> values;
    for (const LanguageSource& language : content.languages) {
        for (const auto& text : language.texts) values.push_back(jet::EncodeText(text.second, true));
    }

    // Every row's header, found in the data pages of Texts in page order.
    std::vector<size_t> headers;
    const size_t pageCount = file.size() / jet::kPageSize;
    for (size_t p = 0; p < pageCount; ++p) {
        const uint8_t* page = &file[p * jet::kPageSize];
        if (page[0] != jet::kPageData || jet::Le32(page + jet::kDataOwnerOffset) != definition) continue;
        const unsigned count = jet::Le16(page + jet::kDataRowCountOffset);
        for (unsigned slot = 0; slot < count; ++slot) {
            const size_t start = detail::SlotStart(page, slot);
            const size_t end = slot == 0 ? jet::kPageSize : detail::SlotStart(page, slot - 1);
            const size_t maskBytes = (jet::Le16(page + start) + 7u) / 8u;
            const size_t offsetOf = end - maskBytes - 2 - 2 * (column.varIndex + 1);
            const size_t fieldStart = jet::Le16(page + offsetOf);
            const size_t fieldEnd = jet::Le16(page + offsetOf - 2);
            if (fieldEnd - fieldStart < 12) return invalid("a Texts row has no room for a long-value header");
            headers.push_back(p * jet::kPageSize + start + fieldStart);
        }
    }
    if (headers.size() != values.size()) return invalid("Texts has not one row per text");

    detail::PieceWriter pieces(static_cast<uint32_t>(pageCount));
    std::vector<uint32_t> firsts;
    for (size_t i = 0; i < values.size(); ++i) {
        if (chains.oneChainForAll && i > 0) break;
        std::vector<std::vector<uint8_t>> data(chains.emptyPieces);
        for (size_t at = 0; at < values[i].size(); at += chains.pieceBytes) {
            const size_t take = std::min(chains.pieceBytes, values[i].size() - at);
            data.emplace_back(values[i].begin() + static_cast<ptrdiff_t>(at),
                              values[i].begin() + static_cast<ptrdiff_t>(at + take));
        }
        std::vector<uint32_t> pointers;
        for (const auto& d : data) pointers.push_back(pieces.Place(d.size()));
        for (size_t k = 0; k < data.size(); ++k) {
            pieces.Fill(pointers[k], k + 1 < data.size() ? pointers[k + 1] : 0, data[k]);
        }
        firsts.push_back(pointers.empty() ? 0 : pointers.front());
    }
    for (size_t i = 0; i < headers.size(); ++i) {
        const size_t chain = chains.oneChainForAll ? 0 : i;
        // Storage kind 0 (a chain) in the top bits, the length below.
        jet::PutLe32(&file[headers[i]], static_cast<uint32_t>(values[chain].size()));
        jet::PutLe32(&file[headers[i] + 4], firsts[chain]);
        jet::PutLe32(&file[headers[i] + 8], 0);
    }
    pieces.AppendTo(file);
    return file;
}

}  // namespace jet_craft
