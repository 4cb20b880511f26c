// The scene renderer and its picture cache (SDL side).
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <set>
#include <string>
#include <vector>

#include "platform/components.h"

#include <SDL.h>

namespace eng::sdl {

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* r);
    ~TextureCache();
    // The picture rasterised for a drawn height of pxH pixels (sizes come in steps of 1.25).
    SDL_Texture* Get(const Picture& p, float pxH, long long frame);
    float Aspect(const Picture& p);  // width / height
    SDL_Texture* White();
    SDL_Texture* Dot();  // a soft round dot (particles without a picture)
    void Clear();
    int count() const { return count_; }
    size_t bytes() const { return bytes_; }
    double rasterMs() const { return rasterMs_; }
    // Rasterise new pictures on worker threads (a window: no long frame when a level comes in);
    // off, every picture is rasterised when first drawn (headless runs, screenshots).
    void SetAsync(bool on);
    bool async() const { return async_; }
    // Pictures finished by the workers and not uploaded yet (bytes), and pictures still on their way.
    size_t waitingBytes() const;
    size_t jobsInFlight() const;

private:
    struct Entry;
    struct DynTex {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        unsigned version = 0;
    };
    SDL_Texture* getDynamic(const std::string& name);
    void evict(long long frame);
    SDL_Renderer* r_;
    std::map<std::string, std::vector<Entry>> entries_;
    std::map<std::string, float> aspect_;
    std::map<std::string, DynTex> dyn_;
    std::set<std::string> failed_;
    SDL_Texture* white_ = nullptr;
    SDL_Texture* dot_ = nullptr;
    size_t bytes_ = 0;
    int count_ = 0;
    double rasterMs_ = 0;
    bool async_ = false;
    long long uploadFrame_ = -1;
    size_t uploadBytes_ = 0;
    struct Job {
        std::string key, file;
        int want = 0;
        size_t bytes = 0;  // the size of the finished picture, reckoned from its proportions
    };
    struct Jobs {
        std::mutex mu;
        std::condition_variable cv;
        std::deque<Job> queue;
        std::set<std::string> pending;
        struct Done {
            SDL_Surface* surf = nullptr;  // null: the picture could not be read
            long long frame = 0;          // the frame it was finished in
        };
        std::map<std::string, Done> done;
        size_t doneBytes = 0;   // pixels waiting in `done`; workers pause while it is high
        size_t busyBytes = 0;   // pixels of the pictures being rasterised right now
        long long frameNow = 0;
        // A finished picture leaves `done` (with the lock held): its bytes stop counting and the
        // workers hear of the room; with `free` the surface is freed too.
        void take(SDL_Surface* s, bool free);
        std::vector<std::thread> workers;
        bool stop = false;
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
};

class Renderer {
public:
    explicit Renderer(SDL_Renderer* r);
    // Draws the scene (draw false: only makes sure every picture on screen is rasterised).
    void Draw(Scene& scene, bool draw = true);
    TextureCache& cache() { return cache_; }
    int drawn() const { return drawn_; }
    // Keeps every draw command of the following Draw calls in `out` (null stops recording).
    void Record(std::vector<DrawCmd>* out) { record_ = out; }
    // Issues recorded commands straight to the renderer: the floor of drawing the same pictures.
    void Replay(const std::vector<DrawCmd>& cmds);

private:
    void collect(Scene& scene, std::vector<Item>& items);
    void quad(SDL_Texture* tex, const Vec2 world[4], float u0, float u1, Color tint, bool draw);
    void issue(const DrawCmd& c);
    std::vector<DrawCmd>* record_ = nullptr;
    SDL_Renderer* r_;
    TextureCache cache_;
    Camera cam_;
    int drawn_ = 0;
    bool software_ = false;
};

}  // namespace eng::sdl
