// The page in Debian's headless Chromium: a depth map through the labelled input, options
// changed, the preview awaited, the PNG downloaded and compared with tervix-batch's pixels; the
// page must ask no other origin for anything. Leaves a screenshot for the README.
//   node page_test.mjs WEB_FOLDER BIN_FOLDER [SCREENSHOT]
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { createRequire } from 'node:module';

import { serveFolder } from '../serve.mjs';
import { pixelDifference, pixels, root, runBatch, sample, webFolder } from './support.mjs';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const kChromiumArgs = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--no-first-run'];
const screenshotPath = resolve(process.argv[4] ?? join(root, 'build', 'web-page.png'));

let server, origin, context, page;
const foreignRequests = [];
const profile = mkdtempSync(join(tmpdir(), 'tervix-chromium-'));

// Resolves once the preview shows the picture of every change made so far.
async function previewSettled() {
    await page.waitForFunction(() => document.body.dataset.state === 'ready' &&
        !document.getElementById('preview').hidden);
}

before(async () => {
    server = await serveFolder(webFolder, 0);
    origin = `http://127.0.0.1:${server.address().port}`;
    context = await chromium.launchPersistentContext(profile, {
        executablePath: '/usr/bin/chromium', args: kChromiumArgs, acceptDownloads: true, bypassCSP: true,
        viewport: { width: 1280, height: 900 },
    });
    context.on('request', (request) => {
        const url = new URL(request.url());
        if (url.protocol !== 'blob:' && url.protocol !== 'data:' && url.origin !== origin)
            foreignRequests.push(request.url());
    });
    page = await context.newPage();
    page.on('pageerror', (error) => { throw error; });
    // File choosers are caught from now on: catching them takes a moment to start.
    page.on('filechooser', () => {});
    await page.goto(`${origin}/`);
});

after(async () => {
    await context?.close();
    server?.close();
    rmSync(profile, { recursive: true, force: true });
});

test('the downloaded picture is the one tervix-batch makes of the same map and options', async () => {
    await page.getByLabel('Depth map', { exact: true }).setInputFiles(sample('sphere.tga'));
    await previewSettled();
    await page.getByLabel('--style').selectOption('random');
    await page.getByLabel('--pattern-width (10-3000)').fill('80');
    await page.getByLabel('--guide-dots').check();
    await page.getByLabel('--seed (0-65535)').fill('1234');
    await previewSettled();
    const [download] = await Promise.all([page.waitForEvent('download'),
        page.getByRole('button', { name: 'Download PNG' }).click()]);
    const downloaded = readFileSync(await download.path());
    const native = runBatch(['--style', 'random', '--pattern-width', '80', '--guide-dots', '--seed', '1234'],
        sample('sphere.tga'));
    assert.equal(native.status, 0, native.stderr);
    assert.equal(pixelDifference(downloaded, native.png), null);
    // The preview shows the picture downloaded.
    const shown = await page.evaluate(async () => {
        const response = await fetch(document.getElementById('preview').src);
        return Array.from(new Uint8Array(await response.arrayBuffer()));
    });
    assert.equal(pixelDifference(Uint8Array.from(shown), downloaded), null);
});

test('a refused setting is shown with its message and the next change is drawn', async () => {
    await page.getByLabel('--depth-factor (1-100)').fill('500');
    await page.waitForFunction(() => document.getElementById('status').classList.contains('error'));
    assert.match(await page.locator('#status').textContent(), /--depth-factor needs a number from 1 to 100/);
    await page.getByLabel('--depth-factor (1-100)').fill('60');
    await page.waitForFunction(() => !document.getElementById('status').classList.contains('error') &&
        document.body.dataset.state === 'ready');
});

test('typed text becomes a depth map and its stereogram', async () => {
    await page.getByText('Depth map from text', { exact: true }).click();
    await page.getByLabel('Text', { exact: true }).fill('TERVIX');
    await page.getByLabel('Bevel (pixels)').fill('6');
    await page.getByRole('button', { name: 'Make depth map from text' }).click();
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('text: 800 × 600'));
    await page.waitForFunction(() => document.getElementById('preview').naturalWidth === 800);
    await page.screenshot({ path: screenshotPath, fullPage: true });
    const { width } = pixels(readFileSync(screenshotPath));
    assert.equal(width, 1280);
});

test("a style's own input: the background picture of --style dual", async () => {
    await page.getByLabel('Depth map', { exact: true }).setInputFiles(sample('sphere.tga'));
    await previewSettled();
    await page.getByLabel('--style').selectOption('dual');
    await page.getByLabel('--background (background picture)').setInputFiles(sample('marble.bmp'));
    await page.waitForFunction(() => document.body.dataset.state === 'ready' &&
        !document.getElementById('status').classList.contains('error') &&
        document.getElementById('status').textContent.startsWith('sphere.tga'));
    const shown = await page.evaluate(async () => {
        const response = await fetch(document.getElementById('preview').src);
        return Array.from(new Uint8Array(await response.arrayBuffer()));
    });
    // The seed and guide dots set before are left out: the style never reads them.
    const native = runBatch(['--style', 'dual', '--background', sample('marble.bmp'), '--depth-factor', '60'],
        sample('sphere.tga'));
    assert.equal(native.status, 0, native.stderr);
    assert.equal(pixelDifference(Uint8Array.from(shown), native.png), null);
    await page.getByLabel('--style').selectOption('bw');
});

test("the layout fits a phone's width without sideways scrolling", async () => {
    await page.setViewportSize({ width: 360, height: 740 });
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    await page.setViewportSize({ width: 1280, height: 900 });
    assert.ok(overflow <= 0, `${overflow} pixels too wide`);
});

test('every control is labelled and reached from the keyboard', async () => {
    const unlabelled = await page.evaluate(() => [...document.querySelectorAll('input, select, textarea')]
        .filter((control) => control.labels.length === 0).map((control) => control.id));
    assert.deepEqual(unlabelled, []);
    await page.locator('#drop-zone').focus();
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.keyboard.press('Enter')]);
    assert.ok(chooser);
});

test('the page asks no other origin for anything', () => {
    assert.deepEqual(foreignRequests, []);
});
