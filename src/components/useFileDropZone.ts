import { useRef, useState, type DragEvent } from "react";
import { carriesFiles, chooseDroppedFile } from "../platform/fileBridge";

export interface FileDropZoneOptions {
  /** Accepted extensions, without the point; any file when absent. */
  extensions?: string[];
  onFile(file: File): void;
  onReject?(file: File): void;
  disabled?: boolean;
}

export interface FileDropZone {
  isOver: boolean;
  dropProps: {
    onDragEnter(event: DragEvent): void;
    onDragOver(event: DragEvent): void;
    onDragLeave(event: DragEvent): void;
    onDrop(event: DragEvent): void;
  };
}

/** Handlers for an element that takes dropped files; drags of text or links pass through. */
export function useFileDropZone({ extensions, onFile, onReject, disabled = false }: FileDropZoneOptions): FileDropZone {
  const [isOver, setIsOver] = useState(false);
  // Enter and leave fire for every child crossed; the zone is left when they balance.
  const depth = useRef(0);
  const handles = (event: DragEvent) => !disabled && carriesFiles(event);

  return {
    isOver,
    dropProps: {
      onDragEnter(event) {
        if (!handles(event)) return;
        event.preventDefault();
        depth.current += 1;
        setIsOver(true);
      },
      onDragOver(event) {
        if (!handles(event)) return;
        event.preventDefault();
        event.dataTransfer.dropEffect = "copy";
      },
      onDragLeave(event) {
        if (!handles(event)) return;
        depth.current = Math.max(0, depth.current - 1);
        if (depth.current === 0) setIsOver(false);
      },
      onDrop(event) {
        if (!handles(event)) return;
        event.preventDefault();
        event.stopPropagation();
        depth.current = 0;
        setIsOver(false);
        const decision = chooseDroppedFile(Array.from(event.dataTransfer.files), extensions);
        if (decision && "accept" in decision) onFile(decision.accept);
        else if (decision) onReject?.(decision.reject);
      },
    },
  };
}
