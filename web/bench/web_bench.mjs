// The browser edition's speed: the WebAssembly engine against tervix-batch on one processor
// (a 4096 x 3072 picture), and the page's preview of a 1920 x 1080 map redrawn after an option
// changes, in headless Chromium.
//   node web_bench.mjs WEB_FOLDER BIN_FOLDER
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

import { join } from 'node:path';
import { createRequire } from 'node:module';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';

import { serveFolder } from '../serve.mjs';
import { binFolder, greyTarga, webFolder, writeScratch } from '../tests/support.mjs';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');
const { generate } = await import(join(webFolder, 'tervix.js'));

const kRuns = 5;

// A grey Targa with a few raised discs and a ramp, so that every line has links of many lengths.
function depthTarga(width, height) {
    const bytes = greyTarga(width, height);
    for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
            let v = Math.floor((x / width) * 60);
            for (const [cx, cy, r] of [[0.3, 0.4, 0.2], [0.7, 0.6, 0.25], [0.5, 0.2, 0.1]]) {
                const d = Math.hypot(x - cx * width, y - cy * height) / (r * Math.min(width, height));
                if (d < 1) v = Math.max(v, Math.round(255 * Math.sqrt(1 - d * d)));
            }
            bytes[18 + y * width + x] = v;
        }
    }
    return bytes;
}

function best(times) {
    return Math.min(...times);
}

function median(times) {
    const sorted = [...times].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

// Best time of the WebAssembly engine on `source`, measured in a node of its own on processor 0
// (as tervix-batch is), after a first run that compiles the module and grows its memory.
async function wasmTimes(source, style) {
    const depth = readFileSync(source);
    await generate({ depth, options: { style } });
    const times = [];
    for (let i = 0; i < kRuns; ++i) {
        const started = performance.now();
        await generate({ depth, options: { style } });
        times.push(performance.now() - started);
    }
    return best(times);
}

async function engineAgainstNative() {
    const source = writeScratch('bench-4096.tga', depthTarga(4096, 3072));
    const destination = join(tmpdir(), `tervix-bench-${process.pid}.png`);
    for (const style of ['bw', 'random']) {
        const native = [];
        for (let i = 0; i < kRuns; ++i) {
            const started = performance.now();
            const run = spawnSync('taskset', ['-c', '0', join(binFolder, 'tervix-batch'), '--quiet',
                '--style', style, source, destination]);
            native.push(performance.now() - started);
            if (run.status !== 0) throw new Error(String(run.stderr));
        }
        const run = spawnSync('taskset', ['-c', '0', process.execPath, fileURLToPath(import.meta.url),
            webFolder, binFolder, '--wasm-only', source, style], { encoding: 'utf8' });
        if (run.status !== 0) throw new Error(run.stderr);
        const web = Number(run.stdout);
        console.log(`web/engine 4096x3072 ${style}: wasm ${web.toFixed(0)} ms, ` +
                    `native ${best(native).toFixed(0)} ms, both on one processor, ratio ` +
                    `${(web / best(native)).toFixed(2)} (target 1.5)`);
    }
    rmSync(destination, { force: true });
}

async function previewRedraw() {
    const server = await serveFolder(webFolder, 0);
    const profile = mkdtempSync(join(tmpdir(), 'tervix-chromium-'));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: '/usr/bin/chromium', bypassCSP: true,
        args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
            '--disable-component-update', '--no-first-run'],
    });
    try {
        const page = await context.newPage();
        await page.goto(`http://127.0.0.1:${server.address().port}/`);
        await page.getByLabel('Depth map', { exact: true }).setInputFiles(writeScratch('bench-1920.tga', depthTarga(1920, 1080)));
        await page.waitForFunction(() => document.body.dataset.state === 'ready' &&
            document.getElementById('preview').complete && !document.getElementById('preview').hidden);
        for (const [label, style] of [['bw', 'bw'], ['random', 'random']]) {
            await page.getByLabel('--style').selectOption(style);
            await page.waitForFunction(() => document.body.dataset.state === 'ready');
            const times = [], engine = [];
            for (let i = 0; i < kRuns; ++i) {
                // From the option's change to the new picture shown in the preview.
                times.push(await page.evaluate(async (seed) => {
                    const preview = document.getElementById('preview');
                    const shown = new Promise((done) => preview.addEventListener('load', done, { once: true }));
                    const control = document.getElementById('seed');
                    const started = performance.now();
                    control.value = String(seed);
                    control.dispatchEvent(new Event('input', { bubbles: true }));
                    await shown;
                    await new Promise((done) => requestAnimationFrame(() => done()));
                    return performance.now() - started;
                }, 100 + i));
                const status = await page.locator('#status').textContent();
                engine.push(Number(/made in (\d+) ms/.exec(status)?.[1]));
            }
            console.log(`web/preview 1920x1080 ${label}: median ${median(times).toFixed(0)} ms, ` +
                        `best ${best(times).toFixed(0)} ms after an option change (target 150); the engine's ` +
                        `part in its worker: median ${median(engine).toFixed(0)} ms`);
        }
    } finally {
        await context.close();
        server.close();
        rmSync(profile, { recursive: true, force: true });
    }
}

if (process.argv[4] === '--wasm-only') {
    process.stdout.write(String(await wasmTimes(process.argv[5], process.argv[6])));
} else {
    await engineAgainstNative();
    await previewRedraw();
}
