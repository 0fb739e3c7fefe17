// Prepended to the engine's module: under node, the loader of this emscripten expects the
// CommonJS names `require` and `__dirname`, which an ES module lacks. Browsers skip this.
const tervixOnNode = typeof process == 'object' && typeof process.versions?.node == 'string';
const require = tervixOnNode
    ? (await import('node:module')).createRequire(import.meta.url) : undefined;
const __dirname = tervixOnNode
    ? (await import('node:url')).fileURLToPath(new URL('.', import.meta.url)) : undefined;
