// SPDX-License-Identifier: GPL-3.0-or-later
// The practical limit for reading text: every PDF of a folder through poppler-cpp, on all cores, doing nothing
// with the text but counting its bytes. bench/run.sh sets dialgleaner-cli beside it.
//
//   dlg_bench_probe FOLDER [THREADS]

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

void quiet(const std::string&, void*) { }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: dlg_bench_probe FOLDER [THREADS]\n", stderr);
        return 2;
    }
    poppler::set_debug_error_function(quiet, nullptr);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
        if (entry.is_regular_file() && entry.path().extension() == ".pdf")
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    const unsigned threads =
        argc > 2 ? static_cast<unsigned>(std::stoul(argv[2])) : std::max(1u, std::thread::hardware_concurrency());

    // As the reader workers do: one document stays open so poppler keeps its global state.
    const std::unique_ptr<poppler::document> keep(files.empty() ? nullptr
                                                                : poppler::document::load_from_file(files[0]));
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> bytes{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < files.size(); i = next++) {
                const std::unique_ptr<poppler::document> document(poppler::document::load_from_file(files[i]));
                if (!document || document->is_locked())
                    continue;
                for (int p = 0; p < document->pages(); ++p) {
                    const std::unique_ptr<poppler::page> page(document->create_page(p));
                    if (page)
                        bytes +=
                            page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8().size();
                }
            }
        });
    }
    for (std::thread& thread : pool)
        thread.join();
    std::printf("%zu files, %zu bytes of text\n", files.size(), bytes.load());
    return 0;
}
