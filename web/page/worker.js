// The engine's thread: the page posts jobs here, so it keeps answering while a picture is made.
// A message { id, kind, ...arguments } is answered with { id, result } or { id, error }.
import { depthPng, generate } from './tervix.js';

const kJobs = { generate, depthPng: async (job) => ({ png: await depthPng(job) }) };

self.onmessage = async ({ data }) => {
    const { id, kind, ...job } = data;
    try {
        const started = performance.now();
        const result = await kJobs[kind](job);
        result.milliseconds = performance.now() - started;
        self.postMessage({ id, result }, result.png ? [result.png.buffer] : []);
    } catch (error) {
        self.postMessage({ id, error: String(error.message ?? error) });
    }
};
