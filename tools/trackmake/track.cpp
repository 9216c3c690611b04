/*
 * Turns a track's description and theme into a BuiltTrack in memory, and that into files.
 * Track_Build parses the texts and draws the textures, then derives the sections, from them the
 * day and night meshes, the ground patches cut out of both, and the markers. It fills the caller's
 * structure as it goes, so after a failure that holds a partial result. Track_Write leaves the
 * structure unchanged and stops at the first file that fails, with the files before it already on
 * disk.
 */
#include "tools/trackmake/track.h"

#include <fstream>
#include <iterator>

#include "tools/lwomake/writer.h"
#include "tools/texmake/texture.h"
#include "tools/trackmake/tracktext.h"
#include "tools/trackmake/trackmesh.h"

namespace fs = std::filesystem;

namespace {

bool ReadText(const fs::path& path, std::string* text, std::string* error) {
    // Binary mode hands the parsers the file's bytes with their line ends unchanged on every
    // platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path.string();
        return false;
    }
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteBytes(const fs::path& path, const void* bytes, std::size_t size, std::string* error) {
    // A failure to make the folders is not reported here: the file then cannot be opened, and the
    // test at the end reports that.
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    // Closing flushes what is still buffered, so testing the stream afterwards covers opening,
    // writing and a disk that fills up at the last moment.
    out.close();
    if (!out) *error = "cannot write " + path.string();
    return static_cast<bool>(out);
}

bool WriteText(const fs::path& path, const std::string& text, std::string* error) {
    return WriteBytes(path, text.data(), text.size(), error);
}

// Logical name to a path below `root`.
fs::path Below(const fs::path& root, std::string logical) {
    // Logical names separate folders with backslashes, which are not separators on every platform:
    // "Tracks\Oval" becomes "Tracks/Oval" before it is joined to the root.
    for (char& c : logical)
        if (c == '\\') c = '/';
    return root / logical;
}

}  // namespace

// `built` should come in empty, since textures, their names and patches are appended to what it
// holds.
bool Track_Build(const fs::path& source, const fs::path& themes, BuiltTrack* built, std::string* error) {
    built->name = source.stem().string();
    std::string text;
    TrackError refused;
    if (!ReadText(source, &text, error)) return false;
    if (!Track_Parse(text, &built->track, &refused)) {
        *error = source.string() + ":" + std::to_string(refused.line) + ": " + refused.reason;
        return false;
    }
    const std::string& theme = built->track.theme;
    const fs::path themeFile = themes / theme / (theme + ".theme");
    if (!ReadText(themeFile, &text, error)) return false;
    if (!Theme_Parse(text, &built->theme, &refused)) {
        *error = themeFile.string() + ":" + std::to_string(refused.line) + ": " + refused.reason;
        return false;
    }
    // Track_Mesh adds its surfaces from the same list, so textures[i] belongs to surface i of the
    // mesh; Track_Picture relies on this order.
    for (const char* surface : kTrackSurfaces) {
        const std::string image = theme + surface + ".png";
        const fs::path texd = themes / theme / (image + ".texd");
        TexDescription description;
        TexError bad;
        if (!ReadText(texd, &text, error)) return false;
        if (!Tex_Parse(text, &description, &bad)) {
            *error = texd.string() + ":" + std::to_string(bad.line) + ": " + bad.reason;
            return false;
        }
        // The height covers all frames: a description 64 high with 4 frames gives an image of 256
        // rows.
        built->textures.push_back({description.width, description.height * description.frames, Tex_Draw(description)});
        built->textureNames.push_back(image);
    }
    built->sections = Track_Sections(built->track, kSectionSpacing, kShoulder);
    built->mesh = Track_Mesh(built->sections, theme);
    // The two meshes differ only in the number of strips across the road, but their point numbers
    // differ, so polygons cannot be exchanged between them.
    built->lit = Track_Mesh(built->sections, theme, kDrawnRoadColumns);
    for (const auto& [wanted, patch] : {std::pair{built->track.offroad, &kOffroadPatch},
                                        std::pair{built->track.outOfBounds, &kOutsidePatch}})
        if (wanted) {
            // The surface leaves both meshes, or the night scene would show that ground twice. The
            // night's cut is dropped because day and night load the same patch object.
            built->patches.push_back({patch, Track_TakeSurface(&built->mesh, patch->surface)});
            Track_TakeSurface(&built->lit, patch->surface);
        }
    built->markers = Track_Markers(built->sections, built->theme.prop, built->track.places, built->track.pace,
                                     built->track.bends);
    return true;
}

bool Track_Write(const BuiltTrack& built, const fs::path& data, const fs::path& configs, std::string* error) {
    // The file names below must match those that the scene and configuration texts compose; the
    // shared helpers for folder, night and lit names keep them together.
    const fs::path folder = Below(data, Track_Folder(built.name));
    const std::vector<u8> object = Lwod_Write(built.mesh);
    const std::vector<u8> lit = Lwod_Write(built.lit);
    const std::vector<u8> map = Lwod_Write(Track_MapMesh(built.sections));
    std::vector<const TrackGroundPatch*> patches;
    for (const BuiltTrack::Patch& p : built.patches) patches.push_back(p.patch);
    // The chain stops at the first failure, so `error` keeps the reason for that file and no later
    // call replaces it.
    if (!WriteBytes(folder / (built.name + ".lwo"), object.data(), object.size(), error) ||
        !WriteBytes(folder / (Track_LitName(built.name) + ".lwo"), lit.data(), lit.size(), error) ||
        !WriteBytes(folder / (built.name + "Map.lwo"), map.data(), map.size(), error) ||
        !WriteText(folder / (built.name + "Map.lws"), Track_MapSceneText(built.name), error) ||
        !WriteText(folder / (built.name + ".lws"),
                   Track_SceneText(built.name, built.markers, built.theme, patches), error) ||
        !WriteText(folder / (Track_NightName(built.name) + ".lws"),
                   Track_SceneText(built.name, built.markers, built.theme, patches, true), error) ||
        !WriteText(Below(configs, Track_Folder(built.name)) / (built.name + ".cfg"),
                   Track_ConfigText(built.name, built.track, built.theme), error) ||
        !WriteText(Below(configs, Track_Folder(built.name)) / (Track_NightName(built.name) + ".cfg"),
                   Track_ConfigText(built.name, built.track, built.theme, true), error) ||
        !WriteText(Below(configs, kTrackConfigRoot) / (built.name + ".cfg"), Track_ObjectText(built.name), error) ||
        !WriteText(Below(configs, kTrackConfigRoot) / (Track_LitName(built.name) + ".cfg"),
                   Track_ObjectText(built.name, true), error))
        return false;
    // A patch needs both its object and an object description under the track's name plus the
    // suffix; the scene loads the object by that same name.
    for (const BuiltTrack::Patch& p : built.patches) {
        const std::vector<u8> bytes = Lwod_Write(p.object);
        const std::string name = built.name + p.patch->suffix;
        if (!WriteBytes(folder / (name + ".lwo"), bytes.data(), bytes.size(), error) ||
            !WriteText(Below(configs, kTrackConfigRoot) / (name + ".cfg"), Track_PatchObjectText(built.name, *p.patch),
                       error))
            return false;
    }
    for (std::size_t i = 0; i < built.textures.size(); ++i) {
        const TrackImage& t = built.textures[i];
        // The images go beside the objects, under the names that the mesh's surfaces refer to.
        if (!Tex_Write((folder / built.textureNames[i]).string(), t.rgba, t.width, t.height)) {
            *error = "cannot write " + (folder / built.textureNames[i]).string();
            return false;
        }
    }
    return true;
}
