import {
  Avatar,
  Button,
  FileButton,
  Group,
  Modal,
  SegmentedControl,
  Tabs,
  UnstyledButton,
} from '@mantine/core';
import { useEffect, useState } from 'react';
import { galleryOf, type GalleryKey } from './avatar_presets';
import { MAX_AVATAR_BYTES, profileClient, type ProfileClient } from './profile_client';
import { useNotifyText } from './notify_texts';
import './notify.css';

const ACCEPTED_TYPES = ['image/png', 'image/jpeg'];

type DialogTab = 'gallery' | 'upload';

export interface AvatarDialogProps {
  opened: boolean;
  onClose: () => void;
  /** The avatar shown now, for the preview before anything is chosen. */
  currentAvatarUrl?: string;
  /** The user's display name, whose first character stands in for a missing image. */
  name: string;
  /** Called with the avatar address the service answered. */
  onSaved: (avatarUrl: string) => void;
  client?: ProfileClient;
}

export function initialOf(name: string): string {
  return name.slice(0, 1).toUpperCase();
}

/** The dialog that changes the user's avatar: a preset from two galleries or an uploaded image. */
export function AvatarDialog(props: AvatarDialogProps) {
  const text = useNotifyText();
  return (
    <Modal opened={props.opened} onClose={props.onClose} title={text('avatar.change')} size="lg">
      {props.opened ? <DialogContent {...props} /> : null}
    </Modal>
  );
}

interface UploadChoice {
  file: File;
  /** A local address of the file for the preview, released when the choice changes. */
  url: string;
}

function DialogContent({
  onClose,
  currentAvatarUrl,
  name,
  onSaved,
  client = profileClient,
}: AvatarDialogProps) {
  const text = useNotifyText();
  const [tab, setTab] = useState<DialogTab>('gallery');
  const [gallery, setGallery] = useState<GalleryKey>('people');
  const [preset, setPreset] = useState<string | null>(null);
  const [upload, setUpload] = useState<UploadChoice | null>(null);
  const [saving, setSaving] = useState(false);
  const uploadUrl = upload?.url;
  useEffect(() => (uploadUrl ? () => URL.revokeObjectURL(uploadUrl) : undefined), [uploadUrl]);

  const preview = tab === 'upload' ? (uploadUrl ?? currentAvatarUrl) : (preset ?? currentAvatarUrl);
  const canSave = !saving && (tab === 'upload' ? upload !== null : preset !== null);

  const pick = (file: File | null) => {
    // Too big or not a PNG/JPEG: ignored, as the hint already says what is accepted.
    if (!file || file.size > MAX_AVATAR_BYTES || !ACCEPTED_TYPES.includes(file.type)) return;
    setUpload({ file, url: URL.createObjectURL(file) });
  };

  const save = async () => {
    setSaving(true);
    try {
      const url =
        tab === 'upload' && upload
          ? await client.upload(upload.file)
          : preset
            ? await client.savePreset(preset)
            : null;
      if (url) {
        onSaved(url);
        onClose();
      }
    } catch {
      // A failed save leaves the dialog open for another try.
    } finally {
      setSaving(false);
    }
  };

  return (
    <div>
      <Group align="center" gap="md" mb="md">
        <Avatar src={preview} size={88} radius={88} color="red" alt="">
          {initialOf(name)}
        </Avatar>
        <span className="tavrin-notify-time">{text('avatar.preview')}</span>
      </Group>
      <Tabs value={tab} onChange={(value) => setTab(value === 'upload' ? 'upload' : 'gallery')}>
        <Tabs.List>
          <Tabs.Tab value="gallery">{text('avatar.gallery')}</Tabs.Tab>
          <Tabs.Tab value="upload">{text('avatar.upload')}</Tabs.Tab>
        </Tabs.List>
        <Tabs.Panel value="gallery" pt="sm">
          <SegmentedControl
            mb="sm"
            value={gallery}
            onChange={(value) => setGallery(value === 'abstract' ? 'abstract' : 'people')}
            data={[
              { value: 'people', label: text('avatar.people') },
              { value: 'abstract', label: text('avatar.abstract') },
            ]}
          />
          <div className="tavrin-avatar-grid">
            {galleryOf(gallery).map((p) => (
              <UnstyledButton
                key={p.url}
                className="tavrin-avatar-choice"
                data-chosen={preset === p.url || undefined}
                aria-label={p.seed}
                aria-pressed={preset === p.url}
                onClick={() => setPreset(p.url)}
              >
                {/* An unreachable image service shows the seed's initial instead. */}
                <Avatar src={p.url} size={48} radius={48} alt="">
                  {initialOf(p.seed)}
                </Avatar>
              </UnstyledButton>
            ))}
          </div>
        </Tabs.Panel>
        <Tabs.Panel value="upload" pt="sm">
          <FileButton onChange={pick} accept={ACCEPTED_TYPES.join(',')}>
            {(buttonProps) => (
              <UnstyledButton {...buttonProps} className="tavrin-avatar-drop">
                {upload ? upload.file.name : text('avatar.uploadHint')}
              </UnstyledButton>
            )}
          </FileButton>
        </Tabs.Panel>
      </Tabs>
      <Group justify="flex-end" mt="lg">
        <Button variant="default" onClick={onClose}>
          {text('cancel')}
        </Button>
        <Button disabled={!canSave} loading={saving} onClick={() => void save()}>
          {text('save')}
        </Button>
      </Group>
    </div>
  );
}
