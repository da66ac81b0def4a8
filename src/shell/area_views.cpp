#include "shell/view_registry.h"

#include "music/album_view.h"
#include "music/song_category_view.h"

// Each area adds its views here as they are written.
void RegisterAreaViews() {
    CViewRegistry::Register(CAlbumView::kCommand, [] { return std::make_unique<CAlbumView>(); });
    for (const SongCategoryConfig& config : CSongCategoryView::Configurations()) {
        CViewRegistry::Register(config.command,
                                [config] { return std::make_unique<CSongCategoryView>(config); });
    }
}
