// The scene renderer and its picture cache (SDL side).
#pragma once

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/components.h"
#include "platform/sdl/atlas.h"
#include "platform/sdl/raster_bands.h"

namespace eng::sdl {

// Which parts of a picture show, by square cells of kCell texels: the non-empty cells merged into
// a few rectangles (the rest need not be drawn), and which of them are solid (drawn without
// blending; they hide what lies beneath). A cell counts with the texels one around it, which
// filtering reads at its edges: it is empty when none of those is visible at all, and solid when
// all of them are fully opaque.
struct Coverage {
    static constexpr int kCell = 8;
    struct Part {
        SDL_Rect r;  // texels of the picture's surface
        bool solid;
        // Every texel its cells read is `color`: drawn as that colour, without reading the texture.
        bool flat = false;
        SDL_Color color{0, 0, 0, 0};
    };
    std::vector<Part> parts;       // the non-empty cells, in rectangles that do not overlap
    std::vector<SDL_Rect> solids;  // the largest rectangles of solid cells (overlapping), largest first
    long area = 0;                 // texels the parts hold
};
// A rasterised picture trimmed to its visible part: the texture holds only the rectangle `crop`
// of the whole picture (fractions of its width and height, y down), so fully transparent borders
// cost no pixels when drawn. The picture keeps its placement: the drawn quad shrinks to the crop.
struct Trimmed {
    SDL_Surface* surf = nullptr;
    SDL_FRect crop{0, 0, 1, 1};
    bool opaque = false;               // every pixel fully opaque: drawn without blending
    bool plain = false;                // one colour all over: kept as a few pixels of it
    SDL_Color plainColor{0, 0, 0, 0};  // that colour
    bool empty = false;                // nothing visible
    // A tile of a big picture: the rows of `surf` to draw (srcH 0: all of them), and the part of
    // the picture's height they show (from the top).
    int srcY = 0, srcH = 0;
    float top = 0, bottom = 1;
    // The largest rectangle of `surf` whose pixels are all fully opaque (w 0: none): drawn
    // untinted, the picture hides whatever lies beneath that part of it.
    SDL_Rect solid{0, 0, 0, 0};
    // Its cells (null: not worked out, or the picture is drawn whole).
    std::shared_ptr<const Coverage> cells = nullptr;
};
// The cells of an image, gathered a row at a time from the top (as OpaqueRects); Finish gives
// them for the part of the image that a trimmed copy keeps.
class CellScan {
public:
    void Row(const unsigned char* row, int w, int h, int y);
    // The cells of the rectangle [x0, x0 + w) x [y0, y0 + h) of the image, in its own texels (null
    // when rows were missed, or when the cells would save nothing).
    std::shared_ptr<const Coverage> Finish(int x0, int y0, int w, int h) const;

private:
    int w_ = 0, h_ = 0, cols_ = 0, rows_ = 0, next_ = 0;
    bool broken_ = false;
    std::vector<unsigned char> seen_;   // per cell: some texel it reads is visible
    std::vector<unsigned char> solid_;  // per cell: every texel it reads is fully opaque
    std::vector<unsigned char> one_;    // per cell: every texel it reads is the colour in ref_
    std::vector<Uint32> ref_;
    std::vector<unsigned char> rowSeen_, rowSolid_, rowOne_;
    std::vector<Uint32> rowRef_;
};
// The largest rectangle of fully opaque pixels in an image, found a row at a time from the top:
// the run of opaque pixels ending at each column, and the largest rectangle standing on the row
// (the runs as bars of a histogram, with a stack of rising bars).
class OpaqueRects {
public:
    // Row `y` of an RGBA32 image `w` pixels wide; rows must come in turn (0, 1, 2, ...), else
    // nothing is found.
    void Row(const unsigned char* row, int w, int y);
    SDL_Rect best() const { return broken_ ? SDL_Rect{0, 0, 0, 0} : best_; }

private:
    std::vector<int> run_, stack_;
    SDL_Rect best_{0, 0, 0, 0};
    long area_ = 0;
    int next_ = 0;
    bool broken_ = false;
};
// What trimming a picture needs to know of its pixels, gathered a band of rows at a time (so a
// picture rasterised in bands is looked over as each band comes, not all at once at the end).
// Opaque: every pixel fully opaque, but for the outermost ring of pixels, where the edge of a
// shape that fills the whole picture is smoothed a shade (alpha 250 and up counts there).
// Uniform: one opaque colour inside the ring; the ring is that colour's smoothed edge (a partly
// covered last column, of no other colour where it shows much).
struct TrimScan {
    int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;  // bounds of the pixels not fully transparent
    bool opaque = true, uniform = true, inside = true;
    unsigned char ref[4] = {0, 0, 0, 0};  // the colour inner pixels are compared with
    // Looks over rows [from, to) of `s` (RGBA32, locked if it must be); the row that holds the
    // reference colour (row 1 of a picture over two rows high) must come with the first rows.
    void Rows(const SDL_Surface* s, int from, int to);
    // The pixels a trimmed copy of `s` would hold (0: the picture is kept as it is).
    long KeptPixels(const SDL_Surface* s) const;
    // The largest rectangle of fully opaque pixels so far (rows looked over in turn from the top).
    OpaqueRects solid;
    // The cells (only when `cellsOn`, set before the first rows: pictures that are trimmed).
    bool cellsOn = false;
    CellScan cells;
};
// The largest rectangle of fully opaque pixels in an RGBA32 image (w 0: there is none).
SDL_Rect LargestOpaqueRect(const unsigned char* px, int pitch, int w, int h);
// Trims an RGBA32 surface to the bounds of its pixels that are not fully transparent, keeping one
// transparent pixel around them so that filtering at the edges samples what it sampled before.
// Takes ownership of `s` (it is freed when a smaller copy replaces it). With trim false it only
// finds out whether the picture is fully opaque.
Trimmed TrimToVisible(SDL_Surface* s, bool trim = true);
// The same with its pixels looked over already (every row of `s` given to `scan`).
Trimmed TrimToVisible(SDL_Surface* s, const TrimScan& scan, bool trim);

// Pictures bigger than this on screen are rasterised and kept as tiles, bands of rows of the
// picture, each a texture of its own: no copy of the whole picture is ever held on its way to
// the renderer, and no frame makes one big texture.
constexpr size_t kTileBytes = size_t(4) << 20;

// One picture as the cache hands it out for drawing.
struct Pic {
    SDL_Texture* tex = nullptr;  // null: not ready yet (or it cannot be drawn)
    SDL_FRect crop{0, 0, 1, 1};
    bool opaque = false;
    bool missing = false;        // not ready yet: being rasterised, nothing stands in for it
    bool empty = false;          // nothing of it is visible: nothing is drawn
    int srcY = 0, srcH = 0;      // the rows of the texture to draw (srcH 0: all of them)
    float top = 0, bottom = 1;   // a tile: the part of the picture's height it shows (from the top)
    int srcX = 0, srcW = 0;      // the columns of the texture to draw (srcW 0: all of them)
    SDL_Rect solid{0, 0, 0, 0};  // the texture's fully opaque rectangle (w 0: none)
    std::shared_ptr<const Coverage> cells = nullptr;  // the texture's cells (null: none)
    // One colour all over (every texel `plainColor`): drawn as that colour without the texture.
    bool plain = false;
    SDL_Color plainColor{255, 255, 255, 255};
};

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* r);
    ~TextureCache();
    // The picture rasterised for a drawn height of pxH pixels (sizes come in steps of 1.25).
    Pic GetPic(const Picture& p, float pxH, long long frame) { return GetTile(p, pxH, 0, 1, frame); }
    // How many tiles the picture is kept as at that height (1: whole).
    int Tiles(const Picture& p, float pxH);
    // Tile `tile` of `tiles` (from the top) of the picture at that height.
    Pic GetTile(const Picture& p, float pxH, int tile, int tiles, long long frame);
    SDL_Texture* Get(const Picture& p, float pxH, long long frame) { return GetPic(p, pxH, frame).tex; }
    float Aspect(const Picture& p);  // width / height
    SDL_Texture* White();
    SDL_Texture* Dot();  // a soft round dot (particles without a picture)
    void Clear();
    int count() const { return count_; }
    // The bytes the cache's textures hold: pictures of their own and every atlas page whole (a
    // page counts in full while any picture keeps it).
    size_t bytes() const { return bytes_ + (atlas_ ? atlas_->bytes() : 0); }
    // The bytes beyond which pictures out of view are dropped (24 MB by default).
    void SetAllowance(size_t bytes) { allowance_ = bytes; }
    // Textures of pictures gone that were filled again with a new picture of their size (all
    // told), and the bytes of those kept for that now.
    int reusedTextures() const { return reused_; }
    size_t spareBytes() const { return spareBytes_; }
    double rasterMs() const { return rasterMs_; }
    // Rasterise new pictures on worker threads (a window: no long frame when a level comes in);
    // off, every picture is rasterised when first drawn (headless runs, screenshots).
    void SetAsync(bool on);
    bool async() const { return async_; }
    // Pictures finished by the workers and not uploaded yet (bytes), and pictures still on their way.
    size_t waitingBytes() const;
    size_t jobsInFlight() const;
    // The pictures (with their size and tile) being rasterised or waiting for their upload.
    std::vector<std::string> waitingNames() const;
    // What a texture of the cache shows, as a number that changes whenever that may have changed
    // (the texture made, made again at the same address, or its pixels replaced). Equal draw
    // commands over textures of equal versions show an equal picture, whatever else the cache
    // did meanwhile: a picture uploaded or dropped out of view changes nothing on screen.
    // Pictures going into an atlas page do not change it: they land where nothing is drawn.
    unsigned long long version(SDL_Texture* t) const;
    // Trim pictures to their visible part (on by default). The software renderer rounds every
    // destination rectangle to whole pixels, so a trimmed picture could land a pixel away from
    // where the whole one did: off there, screenshots stay exactly as they were.
    void SetTrim(bool on) { trim_ = on; }
    // Keep small pictures in shared atlas pages (off by default), so that runs of them draw with
    // one call. Pictures already made keep their textures until they are dropped.
    void SetAtlas(bool on);
    const Atlas* atlas() const { return atlas_.get(); }
    // Keep dynamic pictures (a painting canvas) as their visible part only, as trimmed pictures
    // are; a canvas with nothing on it yet draws nothing.
    void SetCropDynamic(bool on) { cropDynamic_ = on; }
    // A new frame is being prepared: a fresh upload budget; finished pictures nobody asked for
    // in the last 30 frames are dropped.
    void BeginFrame();
    // This frame's uploads so far: how many, and the milliseconds they took.
    int uploads() const { return uploads_; }
    double uploadMs() const { return uploadMs_; }
    // Of that: textures dropped earlier and destroyed at the start of this frame.
    int destroyed() const { return destroyed_; }
    double destroyMs() const { return destroyMs_; }
    // Uploads of new pictures per frame: at most this many milliseconds' worth (one always goes).
    void SetUploadBudget(double ms) { uploadBudgetMs_ = ms; }
    // A build without threads: rasterises waiting pictures on this thread, starting new ones while
    // less than budgetMs has gone by. Answers the time spent. (With threads the workers do this.)
    double RunJobs(double budgetMs);

private:
    struct Entry;
    // A picture on its way to the renderer, a strip of rows a frame.
    struct Upload {
        Trimmed pic;
        SDL_Texture* tex = nullptr;
        int rows = 0;             // rows uploaded so far
        long long lastAsked = 0;  // BeginFrame count
    };
    SDL_Texture* upload(const Trimmed& t);
    // Into an atlas page when the picture is small enough (true), else nothing is done.
    bool toAtlas(const Trimmed& t, AtlasSlot& slot);
    void release(Entry& e);
    int wantFor(const Picture& p, float pxH);
    std::map<std::string, bool> bandable_;  // big pictures: whether they can be rasterised in bands
    bool advance(Upload& u);                // uploads what fits this frame; true when the picture is all up
    Pic adopt(std::vector<Entry>& list, int want, SDL_Texture* t, const Trimmed& s, size_t bytes,
              long long frame, const AtlasSlot& slot = {});
    size_t uploadingBytes_ = 0;  // pictures on their way up (their textures are made already)
    std::map<std::string, Upload> uploading_;
    struct DynTex {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;  // of the texture
        unsigned version = 0;
        bool cropped = false;  // made with cropDynamic_ on
        SDL_FRect crop{0, 0, 1, 1};
        bool empty = false;  // nothing of it is visible
    };
    Pic getDynamic(const std::string& name);
    bool cropDynamic_ = false;
    void evict(long long frame);
    size_t allowance_ = size_t(24) << 20;
    SDL_Renderer* r_;
    std::map<std::string, std::vector<Entry>> entries_;
    std::map<std::string, float> aspect_;
    std::map<std::string, DynTex> dyn_;
    std::set<std::string> failed_;
    std::unique_ptr<Atlas> atlas_;
    bool atlasOn_ = false;
    SDL_Texture* white_ = nullptr;
    SDL_Texture* dot_ = nullptr;
    size_t bytes_ = 0;  // of the pictures with textures of their own (atlas pages: atlas_->bytes())
    int count_ = 0;
    double rasterMs_ = 0;
    bool async_ = false;
    bool trim_ = true;
    long long renders_ = 0;  // frames drawn (or prepared): the upload budget is per frame
    double uploadMs_ = 0;    // spent on uploads in this frame
    int uploads_ = 0;
    double uploadBudgetMs_ = 4;
    double uploadMsPerMB_ = 1;  // measured cost of uploads, to tell whether the next one fits
    double createMsPerMB_ = 1;  // measured cost of making a texture (its memory is mapped and touched)
    // Textures dropped and not destroyed yet: the frame being prepared may still draw them, and a
    // destroyed texture gives its memory back, which takes a millisecond or more for a big one, so
    // they go at the start of a later frame, a few a frame within the upload budget.
    std::vector<SDL_Texture*> doomed_;
    // Textures of pictures gone, kept a little for a new picture of the same size: making and
    // destroying a texture of megabytes stalls a GL driver for milliseconds, while filling one
    // again costs only the upload. Kept at most kSpareBytes and kSpareFrames (BeginFrame count).
    struct Spare {
        SDL_Texture* tex;
        int w, h;
        long long since;
    };
    std::vector<Spare> spare_;  // the oldest first
    size_t spareBytes_ = 0;
    int reused_ = 0;  // textures taken from spare_ (all told)
    static constexpr size_t kSpareBytes = size_t(16) << 20;
    static constexpr long long kSpareFrames = 180;
    bool keepSpare(SDL_Texture* t);  // false: not one to keep (destroy it)
    SDL_Texture* takeSpare(int w, int h);
    void dropSpare(size_t i);
    int destroyed_ = 0;
    double destroyMs_ = 0;
    void doom(SDL_Texture* t);
    // A finished picture's surface: freed by a worker when it is big and there are workers.
    void discard(SDL_Surface* s);
    // Whether taking a finished w x h picture now fits the frame's upload budget: its texture
    // made and a first strip of it uploaded, or its copy into an atlas page.
    bool fits(int w, int h) const;
    bool uploadTimed_ = false;  // an upload has been timed (until then the cost above is a guess)
    std::unordered_map<SDL_Texture*, unsigned long long> versions_;
    unsigned long long lastVersion_ = 0;
    void changed(SDL_Texture* t) { versions_[t] = ++lastVersion_; }
    void gone(SDL_Texture* t) { versions_.erase(t); }
    struct Job {
        std::string key, file;
        int want = 0;
        int tile = 0, tiles = 1;
        bool trim = true;
        size_t bytes = 0;           // the size of the finished picture, reckoned from its proportions
        unsigned long long id = 0;  // given as a worker takes it
    };
    struct Jobs {
        std::mutex mu;
        std::condition_variable cv;
        std::deque<Job> queue;
        std::set<std::string> pending;
        struct Done {
            Trimmed pic;          // surf null: the picture could not be read
            long long frame = 0;  // the frame (BeginFrame count) it was finished or last asked for in
        };
        std::map<std::string, Done> done;
        size_t doneBytes = 0;  // pixels waiting in `done`; workers pause while it is high
        size_t busyBytes = 0;  // pixels of the pictures being rasterised right now
        long long frameNow = 0;
        // A finished picture leaves `done` (with the lock held): its bytes stop counting and the
        // workers hear of the room; with `free` the surface is freed too.
        void take(SDL_Surface* s, bool free);
        // A surface done with (lock held): freed by a worker, outside the lock (at once without
        // workers).
        void drop(SDL_Surface* s);
        bool mayStart() const;
        void runOne(std::unique_lock<std::mutex>& lock);
        // Files a finished picture (lock held): it leaves the queue's books and waits in `done`,
        // unless a larger size of it is on its way already (that one serves it).
        void file(const Job& job, Trimmed pic);
        // A picture is wanted larger than before (it grows on screen, as a panel scaling in
        // does): its smaller sizes still queued or finished and waiting are dropped (lock held),
        // since the larger one serves them. Otherwise workers would rasterise sizes nobody draws,
        // and finished ones would hold room ahead of the uploads until they expired.
        void dropSmaller(const std::string& name, int want);
        // The smallest size above `want` of a picture (by its name with its tile) that is being
        // rasterised or finished and waiting (0: none; lock held).
        int largerOnItsWay(const std::string& name, int want) const;
        // The build without threads: the big picture being rasterised a band at a time, and the
        // measured cost of rasterising (milliseconds per pixel) that decides what fits a frame.
        BandedPicture band;
        TrimScan bandScan;  // its rows looked over as they come
        Job bandJob;
        double msPerPixel = 60e-6;
        double bandMsPerPixel = 0;     // the banded picture's own, once a band of it is done
        double startMsPerMB = 0.5;     // making a banded picture's whole surface
        double copyMsPerPixel = 4e-6;  // the trimmed copy made when it is finished
        int starved = 0;               // slices in a row that had no room for the next unit
        std::vector<std::thread> workers;
        bool stop = false;
        // The workers run in the idle class: a machine whose every core another program keeps
        // busy gives them next to nothing. When work has waited a while with no picture
        // finished, one more worker starts at an ordinary (lowered) priority and does all the
        // work from then on: the pictures the others are on are queued again for it, and what
        // the others finish of them later is dropped (lock held).
        std::map<unsigned long long, Job> running;  // by id
        std::set<unsigned long long> stale;         // running, and queued again since
        size_t staleBytes = 0;                      // of busyBytes: the stale ones'
        unsigned long long lastId = 0;
        std::chrono::steady_clock::time_point progress{};  // the last picture finished, or work arriving
        bool hadWork = false;                              // at the last look (BeginFrame)
        bool rescued = false;                              // the extra worker has been started
        void work(bool background);                        // a worker's loop
        bool withoutACore(std::chrono::steady_clock::time_point now);
        // Big surfaces done with on the main thread, freed by a worker: giving back megabytes of
        // memory takes the thread that does it a millisecond or more.
        std::vector<SDL_Surface*> trash;
        bool freeLater = false;  // there are workers to free what goes into `trash`
    };
    std::unique_ptr<Jobs> jobs_;
};

struct Item;

// One picture as the renderer is asked to draw it: the screen corners, the colour and the path
// taken (a copy of a rectangle, or two textured triangles).
struct DrawCmd {
    SDL_Texture* tex = nullptr;
    Vec2 sp[4];
    SDL_Color color{255, 255, 255, 255};
    bool rect = false;
    SDL_FRect dst{};
    float angle = 0;
    bool flipH = false;
    float u0 = 0, u1 = 1;
    int srcY = 0, srcH = 0;  // the rows of the texture drawn (srcH 0: all)
    int srcX = 0, srcW = 0;  // the columns of the texture drawn (srcW 0: all): a picture in an atlas
    // A tile of a big picture: its number and count, and the whole picture's screen corners.
    int tile = 0, tiles = 1;
    Vec2 whole[4];
    bool opaque = false;   // the texture is fully opaque (drawn without blending when untinted)
    bool missing = false;  // a picture that is not ready yet: nothing is drawn for it
    // Every texel of the texture is `plainColor`: a window draws it as that colour (times `color`)
    // without reading the texture, which costs the software GL driver a third of a textured pixel.
    bool plain = false;
    SDL_Color plainColor{255, 255, 255, 255};
    // The parts of the screen this command paints fully opaque, and the pixels it is kept to
    // (w 0: the whole target): the parts that later opaque pictures paint over are cut.
    std::vector<SDL_FRect> covers;
    SDL_Rect clip{0, 0, 0, 0};
    // An upright picture drawn in pieces (none: whole): screen rectangles of its quad, each drawn
    // with the texels that lie there. They leave out its empty cells and what later opaque
    // pictures paint over; solid ones are drawn without blending when the picture is untinted.
    struct Piece {
        float x0, y0, x1, y1;
        bool solid;
        bool flat = false;  // every texel it reads is `color` (a window draws that, untextured)
        SDL_Color color{255, 255, 255, 255};
    };
    std::vector<Piece> pieces;
    bool inPieces = false;  // drawn as `pieces` (empty: nothing of it shows)
    // Each piece drawn as the whole picture in a clip rectangle (else the pieces are quads of
    // their own, in one call, or two: those drawn without blending and the rest).
    bool piecesByClip = false;
    // Drawn again kept to each of these too: the parts around an opaque picture over its middle
    // (`clip` then holds the first part).
    SDL_Rect moreClips[7]{};
    int moreClipCount = 0;
};

// What the prepared frame will draw.
struct FrameDraw {
    int commands = 0;      // draw commands issued (quads)
    int calls = 0;         // draw calls they take (runs of commands on one texture go as one)
    double screens = 0;    // pixels the issued quads cover, in screens
    int hidden = 0;        // commands dropped because a full-screen opaque picture covers them
    int occluded = 0;      // further commands dropped because opaque parts of later ones cover them
    int clipped = 0;       // commands cut to the part that later opaque pictures leave showing
    int missing = 0;       // pictures asked for that are not ready (anywhere, hidden or not)
    int missingShown = 0;  // of those, the ones that would show (not under a cover)
    std::vector<std::string> missingNames;  // the pictures that would show missing
    unsigned long long signature = 0;       // equal signatures: an equal picture on screen
    // With SetBreakdown: the screens each picture drew, the most first.
    std::vector<std::pair<std::string, double>> byPicture;
};

class Renderer {
public:
    explicit Renderer(SDL_Renderer* r);
    // Works out this frame's draw commands, rasterising (or asking for) every picture in view,
    // and drops what a full-screen opaque picture hides. Draws nothing.
    void Prepare(Scene& scene);
    // Issues the prepared commands (the target is cleared unless a picture covers all of it).
    void Issue();
    // Prepare and Issue (draw false: only makes sure every picture on screen is rasterised).
    void Draw(Scene& scene, bool draw = true);
    const FrameDraw& prepared() const { return frame_; }
    TextureCache& cache() { return cache_; }
    int drawn() const { return drawn_; }
    int calls() const { return calls_; }  // draw calls the last Issue made
    // Keeps every draw command of the following Draw calls in `out` (null stops recording).
    void Record(std::vector<DrawCmd>* out) { record_ = out; }
    // Issues recorded commands straight to the renderer: the floor of drawing the same pictures.
    void Replay(const std::vector<DrawCmd>& cmds);
    // Draw runs of consecutive commands that share a texture and blending as one call (on by
    // default). The software renderer keeps its rectangle copies as they are: only its triangle
    // pictures join runs.
    void SetBatching(bool on) { batching_ = on; }
    // Drop pictures that the opaque parts of later ones paint over, and cut the rest to the part
    // left showing (a clip rectangle, so what shows is drawn exactly as before). On in a window;
    // off for the software renderer, whose scaled copies round their placement to whole pixels
    // (there only a full-screen opaque picture hides what is beneath, and screenshots stay as
    // they were). With it, plain pictures (one colour all over) are drawn as their colour
    // without reading their textures, as exactly.
    void SetPixelSavings(bool on) {
        occlusion_ = on;
        cache_.SetCropDynamic(on);
    }
    bool pixelSavings() const { return occlusion_; }
    // Counts the screens of pixels each picture draws (FrameDraw::byPicture).
    void SetBreakdown(bool on) { breakdown_ = on; }
    // The prepared frame's commands (those before `firstShown` are hidden under a cover).
    const std::vector<DrawCmd>& commands() const { return cmds_; }
    size_t firstShown() const { return first_; }
    // Whether `b` can be drawn in the same call as `a`, just before it (Issue's runs).
    bool joins(const DrawCmd& a, const DrawCmd& b) const;

private:
    void collect(Scene& scene, std::vector<Item>& items);
    void quad(const Pic& pic, const Vec2 world[4], float u0, float u1, Color tint,
              const Picture* name = nullptr);
    // Index of the first command of the picture whose last command is `last` (a tiled picture
    // spans several), when all of it is fully opaque and covers the whole screen; else -1.
    long coverFrom(size_t last, bool untinted) const;
    void issue(const DrawCmd& c);
    void issueIn(const DrawCmd& c);  // one draw of the command, in the clip rectangle set now
    void issuePieces(const DrawCmd& c);
    // Whether the command is drawn as its plain colour, without its texture (a window only).
    bool flat(const DrawCmd& c) const { return c.plain && occlusion_ && !software_; }
    // Draws a flat command's corners (`vx`, colour and blending as given), untextured.
    void issueFlat(const SDL_Vertex* vx, int nv, const int* idx, int ni, SDL_BlendMode blend);
    // Whether the command is cut exactly, into pieces of its quad (else with clip rectangles).
    bool piecewise(const DrawCmd& c) const;
    // Issues n commands that join one another: one call.
    void issueRun(const DrawCmd* cmds, size_t n);
    void issueAll(const DrawCmd* cmds, size_t n, std::vector<DrawCmd>* record);
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
    bool batching_ = true;
    int calls_ = 0;  // draw calls of the last Issue
    void setClip(const SDL_Rect& clip);
    // Drops or cuts what the opaque parts of later commands paint over.
    void occlude();
    void finishFrame();
    std::vector<DrawCmd>* record_ = nullptr;
    std::vector<DrawCmd> cmds_;
    std::vector<std::pair<size_t, Picture>> missingNames_;  // command index, picture
    std::vector<std::string> names_;                        // with the breakdown: each command's picture
    size_t first_ = 0;                                      // the first command not hidden by a cover
    FrameDraw frame_;
    SDL_Renderer* r_;
    TextureCache cache_;
    Camera cam_;
    int drawn_ = 0;
    bool software_ = false;
    bool occlusion_ = true;
    bool breakdown_ = false;
    SDL_Rect clipNow_{0, 0, 0, 0};  // the clip rectangle set on the renderer (w 0: none)
};

}  // namespace eng::sdl
